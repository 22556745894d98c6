import time


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


start = time.process_time()
r = fib(30)
print("python3 fib: %.3f s" % (time.process_time() - start), r)
