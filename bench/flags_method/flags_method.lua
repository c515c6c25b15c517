-- The sieve of flags/, in a function of its own. The argument is not used.
local LIMIT = 2000000
-- Multiples of primes above the root are already marked.
local ROOT = 1414
local composite = {}

local function sieve()
  for i = 0, LIMIT do composite[i] = false end
  local count = 0
  for i = 2, LIMIT do
    if not composite[i] then
      count = count + 1
      if i <= ROOT then
        for j = i * i, LIMIT, i do composite[j] = true end
      end
    end
  end
  return count
end

print(string.format("flags %d", sieve()))
