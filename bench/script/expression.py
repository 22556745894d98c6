code = compile("(a + b) * 2 - c // 3", "<expr>", "eval")
env = {"a": 0, "b": 5, "c": 100}
r = 0
for i in range(1000000):
    env["a"] = i
    r = eval(code, env)
print(r)
