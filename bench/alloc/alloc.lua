-- Allocation churn: small objects made one after another, the last 1024
-- kept in a ring, the evicted ones left to the collector. Argument: objects.
local RING = 1024
local ring = {}
local n = tonumber(arg[1]) or 100000
local check = 0
for i = 0, n - 1 do
  local slot = i % RING
  ring[slot] = { a = i, b = i % 1000 }
  if i >= 512 then check = check + ring[(i + 512) % RING].b end
end
print(string.format("alloc %d", check))
