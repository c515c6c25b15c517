-- An integer array filled by index at the top level, then summed.
-- Argument: elements.
local n = tonumber(arg[1]) or 100000
local m = {}
for i = 0, n - 1 do m[i] = i * 2 end
local sum = 0
for i = 0, n - 1 do sum = sum + m[i] end
print(string.format("fill %d %d", sum, n))
