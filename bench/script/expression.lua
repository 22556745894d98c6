local env = {a = 0, b = 5, c = 100}
local f = load("return (a + b) * 2 - c // 3", "expr", "t", env)
local r = 0
local start = os.clock()
for i = 0, 999999 do env.a = i; r = f() end
print(string.format("lua5.4 expression: %.3f s", os.clock() - start), r)
