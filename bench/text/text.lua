-- String handling as scripts do it, at the top level: a record formatted,
-- split into fields, searched, sliced, upper-cased and edited, once per
-- iteration; every string dies young. Argument: iterations.
local n = tonumber(arg[1]) or 100000
local check = 0
for i = 0, n - 1 do
  local record = string.format("id=%d;name=user%d;score=%d;tag=abc", i, i % 977, i * 7 % 1000)
  local fields = {}
  for field in string.gmatch(record, "[^;]+") do fields[#fields + 1] = field end
  check = check + #fields
  check = check + (string.find(record, "score", 1, true) - 1)
  check = check + #string.sub(record, 4, 8)
  check = check + string.byte(string.upper(string.sub(fields[2], 10, 10)), 1)
  check = check + #(string.gsub(record, "abc", "xy"))
end
print(string.format("text %d", check))
