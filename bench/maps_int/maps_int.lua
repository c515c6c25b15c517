-- Map insert, update and lookup with integer keys. Argument: operations.
local KEYS = 50021
local n = tonumber(arg[1]) or 100000
local m, count = {}, 0
for i = 0, n - 1 do
  local k = (i * 31) % KEYS
  local v = m[k]
  if v == nil then
    v = 0
    count = count + 1
  end
  m[k] = v + i % 1000
end
local check = 0
-- About one lookup in four misses.
for i = 0, n - 1 do check = check + (m[(i * 17) % 65536] or 0) end
print(string.format("maps_int %d %d", check, count))
