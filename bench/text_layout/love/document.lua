-- document.q's document: 20,000 characters of words in paragraphs of 100
-- words, wrapped by printf 1260 wide, scrolled down a line each frame of
-- the second part (from the top again past the last screenful).
local list = "the of and to in is you that it he was for on are as with his they at be this have from or one had by word but not what all were we when your can said there use an each which she do how their if will up other about out many then them these so some her would make like him into time has look two more write go see number no way could people my than first water been call who oil its now find long down day did get come made may part"
local words = {}
for word in list:gmatch("%S+") do words[#words + 1] = word end
local size = 20000
local text
local lines, shown, lineHeight
local top = 0

local scene = { size = 12 }

function scene.load(font)
  local made = {}
  local length, k = 0, 0
  while length < size do
    if k > 0 then
      made[#made + 1] = k % 100 == 0 and "\n" or " "
      length = length + 1
    end
    local word = words[(k * 13) % #words + 1]
    made[#made + 1] = word
    length = length + #word
    k = k + 1
  end
  text = table.concat(made):sub(1, size)
  local _, wrapped = font:getWrap(text, 1260)
  lines = #wrapped
  lineHeight = font:getHeight() * font:getLineHeight()
  shown = math.floor(720 / lineHeight)
  local _, blanks = text:gsub("[ \n]", "")
  return (size - blanks) .. " lines " .. lines
end

function scene.change(frame)
  top = frame % (lines - shown + 1)
end

function scene.draw()
  love.graphics.printf(text, 10, -top * lineHeight, 1260)
end

return scene
