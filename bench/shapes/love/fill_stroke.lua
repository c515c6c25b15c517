-- A filled blob with a stroke of width 2, as a shape draws it.
return {
  draw = function(points)
    love.graphics.setColor(0.5, 1, 0.25, 1)
    love.graphics.polygon("fill", points)
    love.graphics.setColor(0, 0, 0, 1)
    love.graphics.setLineWidth(2)
    love.graphics.line(points)
  end,
}
