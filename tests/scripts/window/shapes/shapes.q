// shape objects drawn: a closed box filled and stroked; an open triangle
// whose outline closes it under its stroke; and a shape file, its open
// stroke closed by the outline in the shape's colour. A stroke's margin
// counts for hits.
window.color = 0x204060FF
METHOD on_init()
window.width = 320
window.height = 240
END
INSTANCE shape box
END
box.x = 20
box.y = 20
box.do_move(0, 0)
box.do_line(80, 0)
box.do_line(80, 40)
box.do_line(0, 40)
box.closed = 1
box.filled = 1
box.fill_color = 0x80FF40FF
box.stroke_color = 0x00FF00FF
box.stroke_width = 4
INSTANCE shape triangle
END
triangle.x = 150
triangle.y = 20
triangle.do_move(0, 0)
triangle.do_line(80, 0)
triangle.do_line(80, 60)
triangle.outlines = 1
triangle.outline_color = 0xFF4080FF
triangle.outline_width = 6
triangle.stroke_color = 0x00FF00FF
triangle.stroke_width = 2
INSTANCE shape drawing
END
drawing.x = 20
drawing.y = 120
drawing.filename = "box.b2d"
// Set after the file is shown: the next frame shows it again with them.
drawing.outline_color = 0xFF4080FF
drawing.outline_width = 3
INT frames = 0
INT resized = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "ready: box ", box.native.x, "x", box.native.y, " margin ", box.margin, " drawing ", drawing.native.x, "x", drawing.native.y, " components ", drawing.mesh_component_count
PRINTLN "hits inside the margin ", hit(18.5, 40).length(), " beyond it ", hit(17, 40).length()
END IF
IF resized > 0
resized += 1
IF resized == 4
PRINTLN "resized ", window.width, "x", window.height
END IF
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
IF key == 32
window.width = 400
window.height = 300
box.fill_color = 0xC02080FF
resized = 1
END IF
END
