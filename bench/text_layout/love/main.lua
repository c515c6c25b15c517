-- The comparison side of text_layout.q: the same 1,000 texts of 50 words
-- in the same font file and size at the same places, drawn each frame with
-- love.graphics.printf (which lays a text out at every call), the same
-- marks and the same CHANGED texts replaced each frame of the second part.
--   love DIR FONT_FILE FRAMES CHANGED
local list = "the of and to in is you that it he was for on are as with his they at be this have from or one had by word but not what all were we when your can said there use an each which she do how their if will up other about out many then them these so some her would make like him into time has look two more write go see number no way could people my than first water been call who oil its now find long down day did get come made may part"
local words = {}
for word in list:gmatch("%S+") do words[#words + 1] = word end
local count, perText = 1000, 50
local texts = {}
local framesWanted, changedPerFrame
local frame, nextText = 0, 0

-- Word k of text i with the shift, as text_of in text_layout.q (0-based).
local function textOf(i, shift)
  local made = {}
  for k = 0, perText - 1 do made[#made + 1] = words[(i * 7 + k * 13 + shift) % #words + 1] end
  return table.concat(made, " ")
end

function love.load(args)
  local file = assert(io.open(args[1], "rb"))
  local bytes = file:read("a")
  file:close()
  love.graphics.setFont(love.graphics.newFont(love.filesystem.newFileData(bytes, "font.ttf"), 10))
  framesWanted, changedPerFrame = tonumber(args[2]), tonumber(args[3])
  local glyphs = 0
  for i = 0, count - 1 do
    texts[i] = textOf(i, 0)
    glyphs = glyphs + #texts[i] - (perText - 1)
  end
  print("glyphs " .. glyphs)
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
  if frame > 10 + framesWanted then
    for _ = 1, changedPerFrame do
      texts[nextText] = textOf(nextText, frame)
      nextText = (nextText + 1) % count
    end
  end
end

function love.draw()
  for i = 0, count - 1 do
    love.graphics.printf(texts[i], (i % 5) * 256, math.floor(i / 5) * 3.5, 240)
  end
end
