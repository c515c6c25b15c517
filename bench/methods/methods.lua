-- Method calls on an object in a loop: a call for a value, then one that
-- updates a member. Argument: iterations.
local Counter = {}
Counter.__index = Counter

function Counter.new() return setmetatable({ total = 0, step = 3 }, Counter) end
function Counter:scaled(x) return x * self.step + 1 end
function Counter:add(x) self.total = self.total + x end

local function run(c, n)
  for i = 0, n - 1 do c:add(c:scaled(i % 100)) end
  return c.total
end

local n = tonumber(arg[1]) or 100000
print(string.format("methods %d", run(Counter.new(), n)))
