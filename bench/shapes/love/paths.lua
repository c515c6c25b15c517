-- White outlines, as path_2d draws them.
return {
  draw = function(points)
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.setLineWidth(1)
    love.graphics.line(points)
  end,
}
