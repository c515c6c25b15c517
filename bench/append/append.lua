-- One string grown by `s = s .. piece`: a letter, or every tenth time the
-- counter, appended; at 2,000 characters the text is searched and measured
-- and starts again. Argument: appends.

-- Index from 0 of the first occurrence of t in s, or -1.
local function find(s, t)
  local at = string.find(s, t, 1, true)
  return at and at - 1 or -1
end

local n = tonumber(arg[1]) or 100000
local check, pieces = 0, 0
local s = ""
for i = 0, n - 1 do
  if i % 10 == 0 then
    s = s .. i
  else
    s = s .. string.char(97 + i % 26)
  end
  if #s >= 2000 then
    check = check + #s + find(s, "za") + string.byte(s, pieces % 1000 + 1)
    pieces = pieces + 1
    s = ""
  end
end
print(string.format("append %d %d %d", check, pieces, #s))
