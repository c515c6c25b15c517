-- One loop nest at the top level, as a short script writes it: outer
-- iterations given, 3,000 inner ones each. Argument: outer iterations.
local n = tonumber(arg[1]) or 1000
local acc = 0
for i = 0, n - 1 do
  for j = 0, 2999 do acc = acc + (i * j) % 7 + (i + j) % 3 end
end
print(string.format("toplevel %d", acc))
