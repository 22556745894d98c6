def add(a, b):
    return a + b

s = 0
for i in range(1, 10000001):
    s = add(s, i % 7)
print(s)
