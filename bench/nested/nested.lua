-- The loop nest of toplevel/ in a function of its own: outer iterations
-- given, 3,000 inner ones each. Argument: outer iterations.
local function nest(n)
  local acc = 0
  for i = 0, n - 1 do
    for j = 0, 2999 do acc = acc + (i * j) % 7 + (i + j) % 3 end
  end
  return acc
end
print(string.format("nested %d", nest(tonumber(arg[1]) or 1000)))
