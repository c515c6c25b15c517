-- Sieve of Eratosthenes over an array of flags, repeated. Argument: passes.
local LIMIT = 1000000
-- Multiples of primes above the root are already marked.
local ROOT = 1000
local composite = {}

local function sieve()
  for i = 0, LIMIT do composite[i] = 0 end
  local count = 0
  for i = 2, LIMIT do
    if composite[i] == 0 then
      count = count + 1
      if i <= ROOT then
        for j = i * i, LIMIT, i do composite[j] = 1 end
      end
    end
  end
  return count
end

local passes = tonumber(arg[1]) or 10
local total = 0
for _ = 1, passes do total = total + sieve() end
print(string.format("sieve %d", total))
