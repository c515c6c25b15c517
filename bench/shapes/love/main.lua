-- The engine's shape scenes in Love2D 11.4: love . CASE SHAPES, CASE being
-- one of the files beside this one (paths, fill_stroke). N blobs of four
-- cubics, moved and reshaped every frame, each curve evaluated at four
-- steps in Lua (about the points the engine's flattening makes at its
-- tolerance of 0.4); free-running; one second of warm-up, then the frames
-- of the next three seconds (and at least two).
local scene
local count, points = 0, {}
local frames, counted, started = 0, 0, 0
local steps = 4

local function cubic(out, n, x0, y0, x1, y1, x2, y2, x3, y3)
  for s = 1, steps do
    local t = s / steps
    local u = 1 - t
    local a, b, c, d = u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t
    out[n + 1] = a * x0 + b * x1 + c * x2 + d * x3
    out[n + 2] = a * y0 + b * y1 + c * y2 + d * y3
    n = n + 2
  end
  return n
end

-- The same blob as the engine's paths.q: a circle of a moving radius.
local function outline(out, i, frame)
  local cx = (i * 37 + frame * 3) % 780 + 10
  local cy = (i * 53 + frame * 2) % 580 + 10
  local r = 6 + 3 * math.sin((i * 7 + frame) * 0.05)
  local k = r * 0.5523
  out[1], out[2] = cx + r, cy
  local n = 2
  n = cubic(out, n, cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r)
  n = cubic(out, n, cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy)
  n = cubic(out, n, cx - r, cy, cx - r, cy - k, cx - k, cy - r, cx, cy - r)
  n = cubic(out, n, cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy)
  return out
end

function love.load(arg)
  scene = require(arg[#arg - 1] or "paths")
  count = math.min(tonumber(arg[#arg]) or 1000, 10000)
  for i = 0, count - 1 do points[i] = {} end
  started = love.timer.getTime()
end

function love.update()
  frames = frames + 1
  for i = 0, count - 1 do outline(points[i], i, frames) end
  local elapsed = love.timer.getTime() - started
  if counted == 0 and elapsed >= 1 then
    counted = frames
    started = love.timer.getTime()
  elseif counted > 0 and elapsed >= 3 and frames - counted >= 2 then
    print(string.format("shapes %d frames %d ms %d", count, frames - counted, math.floor(elapsed * 1000)))
    love.event.quit()
  end
end

function love.draw()
  for i = 0, count - 1 do scene.draw(points[i]) end
end
