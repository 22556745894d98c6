import time


def add(a, b):
    return a + b


# Module level, as the script's i and s are global variables.
start = time.process_time()
s = 0
for i in range(1, 10000001):
    s = add(s, i % 7)
print("python3 sum: %.3f s" % (time.process_time() - start), s)
