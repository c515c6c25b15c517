-- The comparison side of the engine's scenes: SCENE (page.lua, labels.lua,
-- document.lua) lays out and draws the same texts in the same font file
-- and size at the same places as the engine's script of that name, with
-- love.graphics.print or printf (which lay a text out at every call). This
-- keeps the scripts' frame count and marks: "glyphs N", then "mark static"
-- and FRAMES frames as they are, "mark changing" and FRAMES frames in each
-- of which the scene changes, "mark end".
--   love DIR FONT_FILE SCENE FRAMES [CHANGED]
local scene
local framesWanted
local frame = 0

function love.load(args)
  local file = assert(io.open(args[1], "rb"))
  local bytes = file:read("a")
  file:close()
  scene = require(args[2])
  framesWanted = tonumber(args[3])
  local font = love.graphics.newFont(love.filesystem.newFileData(bytes, "font.ttf"), scene.size)
  love.graphics.setFont(font)
  print("glyphs " .. scene.load(font, args))
  io.stdout:flush()
end

function love.update()
  frame = frame + 1
  if frame == 10 then
    print("mark static")
  elseif frame == 10 + framesWanted then
    print("mark changing")
  elseif frame == 10 + 2 * framesWanted then
    print("mark end")
    io.stdout:flush()
    love.event.quit()
  end
  io.stdout:flush()
  if frame > 10 + framesWanted then scene.change(frame) end
end

function love.draw() scene.draw() end
