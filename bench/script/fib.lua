local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local start = os.clock()
local r = fib(30)
print(string.format("lua5.4 fib: %.3f s", os.clock() - start), r)
