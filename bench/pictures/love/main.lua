-- The comparison side of pictures.q: the same 520 files loaded with
-- mipmaps and drawn at the same places and sizes. Prints "shown" after the
-- first frame that held them all, then the length of each of the next
-- FRAMES frames in ms, then quits.
--   love DIR FOLDER FRAMES
local folder, framesWanted
local pictures = {}
local counted = -1
local last = 0

local function load(name, x, y, side)
  local file = assert(io.open(folder .. "/" .. name, "rb"))
  local bytes = file:read("a")
  file:close()
  local image = love.graphics.newImage(love.filesystem.newFileData(bytes, name), {mipmaps = true})
  image:setMipmapFilter("linear")
  pictures[#pictures + 1] = {image = image, x = x, y = y, scale = side / image:getWidth()}
end

function love.load(args)
  folder, framesWanted = args[1], tonumber(args[2])
  love.graphics.setDefaultFilter("linear", "linear")
  for i = 0, 499 do
    load(string.format("small_%03d.png", i), (i % 40) * 32, math.floor(i / 40) * 32, 32)
  end
  for i = 0, 19 do
    load(string.format("large_%02d.jpg", i), (i % 10) * 128, 448 + math.floor(i / 10) * 128, 128)
  end
end

function love.draw()
  for _, p in ipairs(pictures) do
    love.graphics.draw(p.image, p.x, p.y, 0, p.scale, p.scale)
  end
end

-- love.update runs at the start of each frame, after the previous one was
-- presented.
function love.update()
  local now = love.timer.getTime() * 1000
  if counted < 0 then
    if love.timer.getFPS and last == 0 then
      last = now
      return
    end
    print(string.format("shown %.3f", now))
    io.stdout:flush()
    counted = 0
    last = now
    return
  end
  print(string.format("frame %.3f", now - last))
  last = now
  counted = counted + 1
  if counted >= framesWanted then love.event.quit() end
end
