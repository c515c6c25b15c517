-- labels.q's labels: 2,000 texts of 20 characters drawn with print, 10
-- columns of 200, every one replaced each frame of the second part.
local letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
local count, characters = 2000, 20
local starts = #letters - characters + 1
local texts = {}

-- As text_of in labels.q (mid is 0-based, string.sub 1-based).
local function textOf(i, shift)
  local first = (i * 7 + shift) % starts + 1
  return letters:sub(first, first + characters - 1)
end

local scene = { size = 10 }

function scene.load()
  for i = 0, count - 1 do texts[i] = textOf(i, 0) end
  return count * characters
end

function scene.change(frame)
  for i = 0, count - 1 do texts[i] = textOf(i, frame) end
end

function scene.draw()
  for i = 0, count - 1 do
    love.graphics.print(texts[i], (i % 10) * 128, math.floor(i / 10) * 3.5)
  end
end

return scene
