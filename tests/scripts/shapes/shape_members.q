// shape as scripts see it: defaults, constants, the fill colour's other
// names, which members and methods mark it changed, dashes, and the shape
// files it shows (at once) or cannot show, each with its line.
INSTANCE shape s
END
PRINTLN "defaults: fill ", s.fill_color.r, " ", s.fill_color.alpha, " outline ", s.outline_color.r, " ", s.outline_color.alpha, " stroke ", s.stroke_color.r, " ", s.stroke_color.alpha
PRINTLN "  cap ", s.stroke_cap, " join ", s.stroke_join, " rule ", s.fill_rule, " type ", s.stroke_type, " width ", s.stroke_width, " miter ", s.miter_limit, " outline ", s.outline_width, " dash offset ", s.dash_offset
PRINTLN "  filled ", s.filled, " rescale ", s.rescale_points, " outlines ", s.outlines, " tolerance ", s.tolerance, " closed ", s.closed, " changed ", s.dirty, " components ", s.mesh_component_count
PRINTLN "caps: ", shape.cap_butt, " ", shape.cap_round, " ", shape.cap_square
PRINTLN "joins: ", shape.join_bevel, " ", shape.join_round, " ", shape.join_miter, " ", shape.join_mitre, " ", shape.join_none
PRINTLN "types: ", shape.type_stretch, " ", shape.type_chase, " ", shape.type_lead, " ", shape.type_repeat, " ", shape.type_repeat_whole
PRINTLN "rules: ", shape.fill_rule_nonzero, " ", shape.fill_rule_odd, " ", shape.fill_rule_positive, " ", shape.fill_rule_negative, " ", shape.fill_rule_abs_geq_two

// "fill" is fill_color; fill_alpha its alpha byte, both ways.
s.fill = 0x11223344
PRINTLN "fill: ", s.fill_color.r, " ", s.fill_color.b, " alpha ", s.fill_alpha
s.fill_alpha = 0x80
PRINTLN "fill alpha set: ", s.fill_color.alpha, " ", s.fill_color.g

// Every drawing member marks the shape changed.
METHOD changed(shape t) RETURNS STRING
STRING mark = t.dirty
t.dirty = 0
RETURN mark
END
texture_2d picture
s.dirty = 0
s.stroke_texture = picture
STRING marks = changed(s)
s.fill_texture = picture
marks = marks + changed(s)
s.fill_color = 0x80FF40FF
marks = marks + changed(s)
s.outline_color = 0x00FF00FF
marks = marks + changed(s)
s.stroke_cap = shape.cap_round
marks = marks + changed(s)
s.stroke_join = shape.join_miter
marks = marks + changed(s)
s.fill_rule = shape.fill_rule_odd
marks = marks + changed(s)
s.stroke_type = shape.type_repeat
marks = marks + changed(s)
s.stroke_width = 4
marks = marks + changed(s)
s.miter_limit = 2
marks = marks + changed(s)
s.outline_width = 3
marks = marks + changed(s)
s.dash_offset = 1
marks = marks + changed(s)
s.filled = 1
marks = marks + changed(s)
s.rescale_points = 1
marks = marks + changed(s)
s.outlines = 1
marks = marks + changed(s)
s.stroke_color = 0x102030FF
marks = marks + changed(s)
s.dirty()
marks = marks + changed(s)
s.edit_on()
marks = marks + changed(s)
s.edit_off()
marks = marks + changed(s)
PRINTLN "marks: ", marks
s.dashes(4, 2)
PRINTLN "dashes do not: ", s.dirty

// Dash lengths of 0 or less are left out, each with its line.
s.dashes(10, 0, 5, -1)
REAL zero = 0
s.do_line(zero / zero, 4)

// A shape file is shown as soon as it is named: its drawing's size, a
// component for the fill, the outline and the stroke.
INSTANCE shape file
END
file.filename = "box.b2d"
PRINTLN "box: ", file.native.x, "x", file.native.y, " size ", file.width, "x", file.height, " components ", file.mesh_component_count, " changed ", file.dirty
file.outline_width = 0
PRINTLN "outline width 0 marks: ", file.dirty

// Files that cannot be shown leave it nothing.
file.filename = "cut.b2d"
PRINTLN "cut: ", file.native.x, " components ", file.mesh_component_count
file.filename = "nan.b2d"
file.filename = "other.b2d"
file.filename = "packed.b2d"
file.filename = "no_such_drawing.bz2"
file.filename = "model.png"
file.filename = "box"
file.filename = ""
PRINTLN "done: ", file.native.x, " components ", file.mesh_component_count
