-- String building by concatenation, with search, replace, slices and case.
-- Argument: characters appended.

-- Index from 0 of the first occurrence of t in s, or -1.
local function find(s, t)
  local at = string.find(s, t, 1, true)
  return at and at - 1 or -1
end

local n = tonumber(arg[1]) or 100000
local check, pieces = 0, 0
local s = ""
for i = 0, n - 1 do
  s = s .. string.char(97 + i % 26)
  if i % 7 == 0 then s = s .. i end
  if #s >= 300 then
    check = check + find(s, "xyz") + find(s, "q1")
    check = check + #(string.gsub(s, "abc", "--"))
    check = check + string.byte(string.upper(string.sub(s, 101, 120)), 1)
    pieces = pieces + 1
    s = ""
  end
end
print(string.format("strings %d %d %d", check, pieces, #s))
