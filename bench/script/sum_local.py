import time


def add(a, b):
    return a + b


# The loop inside a function, where i and s are CPython's fast locals: the
# stricter comparison for the engine, whose i and s are global variables.
def main():
    s = 0
    for i in range(1, 10000001):
        s = add(s, i % 7)
    return s


start = time.process_time()
s = main()
print("python3 sum_local: %.3f s" % (time.process_time() - start), s)
