import time

code = compile("(a + b) * 2 - c // 3", "<expr>", "eval")
env = {"a": 0, "b": 5, "c": 100}
r = 0
start = time.process_time()
for i in range(1000000):
    env["a"] = i
    r = eval(code, env)
print("python3 expression: %.3f s" % (time.process_time() - start), r)
