-- Writes a program of typical code that only defines and returns: classes
-- with properties and methods, functions with loops, branches and
-- expressions. The same units in Quarix or in Lua.
--   lua5.4 generate.lua quarix|lua LINES OUTPUT
local language, wanted, output = arg[1], tonumber(arg[2]), arg[3]
if (language ~= "quarix" and language ~= "lua") or not wanted or not output then
  io.stderr:write("usage: generate.lua quarix|lua LINES OUTPUT\n")
  os.exit(2)
end

-- One unit: a class and two functions, k numbering the names.
local function quarixUnit(k)
  return {
    "DEFINE object Shape" .. k,
    "PROPERTY INT64 width = " .. (k % 97 + 3),
    "PROPERTY REAL64 scale = 1.5",
    "PROPERTY STRING label = \"shape " .. k .. "\"",
    "METHOD area(INT64 factor) RETURNS INT64",
    "INT64 result = .width * factor + " .. k,
    "IF result > 1000",
    "result = result % 1000",
    "END IF",
    "RETURN result",
    "END",
    "METHOD describe() RETURNS STRING",
    "RETURN .label + \" of \" + .width",
    "END",
    "END",
    "METHOD sum" .. k .. "(INT count, INT step) RETURNS INT",
    "INT total = 0",
    "INT i = 0",
    "LOOP i < count",
    "total += (i * step + " .. k .. ") % 7",
    "i += 1",
    "END LOOP",
    "RETURN total",
    "END",
    "METHOD mix" .. k .. "(REAL64 a, REAL64 b) RETURNS REAL64",
    "REAL64 m = a * 0.5 + b * " .. (k % 13) .. ".25",
    "IF m < 0.0",
    "m = -m",
    "ELSE",
    "m = m + sum" .. k .. "(3, 2)",
    "END IF",
    "RETURN m / (1.0 + b * b)",
    "END",
  }
end

local function luaUnit(k)
  return {
    "M.Shape" .. k .. " = {}",
    "M.Shape" .. k .. ".__index = M.Shape" .. k,
    "function M.Shape" .. k .. ".new()",
    "  return setmetatable({ width = " .. (k % 97 + 3) .. ", scale = 1.5, label = \"shape " .. k .. "\" }, M.Shape" .. k .. ")",
    "end",
    "function M.Shape" .. k .. ":area(factor)",
    "  local result = self.width * factor + " .. k,
    "  if result > 1000 then",
    "    result = result % 1000",
    "  end",
    "  return result",
    "end",
    "function M.Shape" .. k .. ":describe()",
    "  return self.label .. \" of \" .. self.width",
    "end",
    "function M.sum" .. k .. "(count, step)",
    "  local total = 0",
    "  local i = 0",
    "  while i < count do",
    "    total = total + (i * step + " .. k .. ") % 7",
    "    i = i + 1",
    "  end",
    "  return total",
    "end",
    "function M.mix" .. k .. "(a, b)",
    "  local m = a * 0.5 + b * " .. (k % 13) .. ".25",
    "  if m < 0.0 then",
    "    m = -m",
    "  else",
    "    m = m + M.sum" .. k .. "(3, 2)",
    "  end",
    "  return m / (1.0 + b * b)",
    "end",
  }
end

-- Whole units, then comment lines up to the asked-for count.
local lines = {}
local unit, comment = quarixUnit, "// padding"
if language == "lua" then
  lines[1] = "local M = {}"
  unit, comment = luaUnit, "-- padding"
end
local closing = language == "lua" and 1 or 0
local size = #unit(0)
local k = 0
while #lines + size + closing <= wanted do
  for _, line in ipairs(unit(k)) do lines[#lines + 1] = line end
  k = k + 1
end
while #lines + closing < wanted do lines[#lines + 1] = comment end
if language == "lua" then lines[#lines + 1] = "return M" end
local file = assert(io.open(output, "w"))
file:write(table.concat(lines, "\n"), "\n")
file:close()
