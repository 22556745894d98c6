local function add(a, b) return a + b end
local start = os.clock()
local s = 0
for i = 1, 10000000 do s = add(s, i % 7) end
print(string.format("lua5.4 sum: %.3f s", os.clock() - start), s)
