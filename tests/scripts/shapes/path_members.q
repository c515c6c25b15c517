// path_2d and path_3d as scripts see them: defaults, the stroke colour's
// other names, which members and methods mark the path changed, and the
// drawing methods' complaints about their arguments.
INSTANCE path_2d p
END
INSTANCE path_3d q
END
PRINTLN "2d: ", p.stroke_color.alpha, " ", p.stroke_alpha, " ", p.tolerance, " ", p.closed, " ", p.length, " ", p.mass, " ", p.offset.x, " ", p.dirty
PRINTLN "3d: ", q.stroke_color.alpha, " ", q.stroke_alpha, " ", q.tolerance, " ", q.closed, " ", q.dirty

// "stroke" is stroke_color; stroke_alpha is its alpha byte, both ways.
p.stroke = 0x11223344
PRINTLN "stroke: ", p.stroke_color.r, " ", p.stroke_color.b, " alpha ", p.stroke_alpha
p.dirty = 0
p.stroke_alpha = 0x80
PRINTLN "alpha set: ", p.stroke_color.alpha, " ", p.stroke_color.r, " changed ", p.dirty
q.stroke_alpha = 7
PRINTLN "3d alpha set: ", q.stroke_color.alpha, " changed ", q.dirty

// Members that mark the path changed, and one that does not.
p.dirty = 0
p.tolerance = 1
PRINTLN "tolerance marks: ", p.dirty
p.dirty = 0
p.closed = 1
PRINTLN "closed marks: ", p.dirty
p.dirty = 0
p.mass = 3
p.do_stroke_width(4)
PRINTLN "mass and do_stroke_width do not: ", p.dirty
p.do_close()
PRINTLN "do_close marks: ", p.dirty
q.dirty = 0
q.tolerance = 2
PRINTLN "3d tolerance marks: ", q.dirty

// Complaints.
p.clear()
p.do_spline(10, 10, 1, 2, 3, 4)
p.do_lines(1, 2, 3)
q.do_lines(1, 2, 3, 4)
REAL zero = 0
p.do_line(zero / zero, 1)
q.do_move(1, 2, 1 / zero)
PRINTLN "done"
