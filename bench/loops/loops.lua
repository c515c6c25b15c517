-- Nested integer loops with arithmetic. Argument: n (n * n inner passes).
-- Every value stays an exact integer below 2^53, so doubles agree with integers.
local function loops(n)
  local acc = 0
  for i = 0, n - 1 do
    for j = 0, n - 1 do acc = acc + (i * j) % 13 + i - 2 * j end
    acc = math.fmod(acc, 1000000007)
  end
  return acc
end
local n = tonumber(arg[1]) or 1000
print(string.format("loops %d", loops(n)))
