-- The same scene as sprites.q: N sprites of one 16 x 16 picture, every one
-- moved every frame, free-running; one second of warm-up, then the frames
-- of the next three seconds (and at least two). Argument: sprites.
local count, picture, xs, ys
local frames, counted, started = 0, 0, 0

function love.load(arg)
  count = math.min(tonumber(arg[#arg]) or 1000, 50000)
  picture = love.graphics.newImage("sprite.png")
  xs, ys = {}, {}
  started = love.timer.getTime()
end

function love.update()
  frames = frames + 1
  for i = 0, count - 1 do
    xs[i] = (i * 37 + frames * 3) % 784
    ys[i] = (i * 53 + frames * 2) % 584
  end
  local elapsed = love.timer.getTime() - started
  if counted == 0 and elapsed >= 1 then
    counted = frames
    started = love.timer.getTime()
  elseif counted > 0 and elapsed >= 3 and frames - counted >= 2 then
    print(string.format("sprites %d frames %d ms %d", count, frames - counted, math.floor(elapsed * 1000)))
    love.event.quit()
  end
end

function love.draw()
  for i = 0, count - 1 do
    love.graphics.draw(picture, xs[i], ys[i])
  end
end
