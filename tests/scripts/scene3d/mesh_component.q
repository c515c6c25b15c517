// mesh_component values: a new one is all zeros, assigning one copies every
// field, and typeof names the type. (No native hands a script a component
// with vertices yet; the unit test shows two copies sharing one array.)
mesh_component a
PRINTLN "new: ", a.primitive_type, " ", a.vertex_count, " ", a.index_count, " ", a.centre.y, " ", a.native.z
a.primitive_type = 3
a.vertex_count = 4
a.index_count = 6
a.centre.y = 1.5
a.native = a.centre
a.native.z = 2
mesh_component b
b = a
PRINTLN "copied: ", b.primitive_type, " ", b.vertex_count, " ", b.index_count, " ", b.centre.y, " ", b.native.y, " ", b.native.z
a.vertex_count = 8
PRINTLN "values apart: ", b.vertex_count, " ", a.vertex_count
PRINTLN "typeof: ", typeof(a)
