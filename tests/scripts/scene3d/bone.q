// bone and bone_weight values: a new bone is all zeros, every field is
// reached by name, assigning one copies the whole record, and typeof names
// the type. (No native hands a script a motion's bones; the unit tests pose
// them.)
bone b
PRINTLN "new: '", b.name, "' ", b.position.x, " ", b.rotation.w, " ", b.position_track_count, " ", b.matrix.m15
b.name = "hip"
b.parent_name = "root"
b.position.y = 1.5
b.rotation.w = 1
b.scale = b.position
b.position_track_count = 3
b.rotation_track_count = 4
b.scale_track_count = 5
b.base_matrix.m12 = 2
b.matrix.m13 = -3
b.position_bezier_x_count = 1
b.rotation_bezier_w_count = 7
b.scale_bezier_z_count = 10
bone c
c = b
PRINTLN "copied: ", c.name, " ", c.parent_name, " ", c.position.y, " ", c.rotation.w, " ", c.scale.y
PRINTLN "counts: ", c.position_track_count, " ", c.rotation_track_count, " ", c.scale_track_count
PRINTLN "matrices: ", c.base_matrix.m12, " ", c.matrix.m13
PRINTLN "curves: ", c.position_bezier_x_count, " ", c.rotation_bezier_w_count, " ", c.scale_bezier_z_count
b.position.y = 9
PRINTLN "values apart: ", c.position.y, " ", b.position.y
PRINTLN "typeof: ", typeof(c)

METHOD pair(int32 index, real32 weight) RETURNS string
  RETURN "" + index + " " + weight
END
bone_weight w
PRINTLN "new weight: ", pair(w.index, w.weight)
w.index = 65535
w.weight = 0.25
bone_weight v
v = w
w.weight = 1
PRINTLN "copied weight: ", pair(v.index, v.weight), "; typeof: ", typeof(v)
