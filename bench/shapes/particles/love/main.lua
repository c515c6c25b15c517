-- The same scene as particles.q in a ParticleSystem: N particles of one
-- 16 x 16 picture, emitted over a 600 x 40 band at the top so that the
-- system stays full, thrown sideways and upwards at random, falling under
-- gravity, turning and fading over lives of 0.8 to 1.2 s; free-running.
-- One second of warm-up, then the frames of the next three seconds (and at
-- least two). Argument: particles.
local system
local frames, counted, started = 0, 0, 0

function love.load(arg)
  io.stdout:setvbuf("no")
  local count = tonumber(arg[#arg]) or 10000
  local picture = love.graphics.newImage("sprite.png")
  system = love.graphics.newParticleSystem(picture, count)
  system:setEmissionArea("uniform", 300, 20)
  system:setEmissionRate(count)
  system:setParticleLifetime(0.8, 1.2)
  -- Units per second: the engine's units per millisecond times 1000.
  system:setLinearAcceleration(0, 400, 0, 400)
  system:setDirection(-math.pi / 2)
  system:setSpread(2 * math.pi)
  system:setSpeed(0, 200)
  system:setSpin(-5, 5)
  system:setColors(1, 1, 1, 1, 1, 1, 1, 0)
  system:emit(count)
  started = love.timer.getTime()
end

function love.update(dt)
  system:update(dt)
  frames = frames + 1
  local elapsed = love.timer.getTime() - started
  if counted == 0 and elapsed >= 1 then
    counted = frames
    started = love.timer.getTime()
    print("counting")
  elseif counted > 0 and elapsed >= 3 and frames - counted >= 2 then
    print(string.format("particles %d frames %d ms %d", system:getCount(), frames - counted,
                        math.floor(elapsed * 1000)))
    love.event.quit()
  end
end

function love.draw()
  love.graphics.draw(system, 400, 100)
end
