// properties() of an object with a text member never set (a null string),
// and key tracks copied by value: frame and every component.
DEFINE object Thing
PROPERTY STRING label
END
PROPERTY INT count = 3
PROPERTY STRING name = "named"
END
INSTANCE Thing t
END
VAR p[] = t.properties()
PRINTLN "properties: ", length(p), " count ", p["count"], " name ", p["name"], " label [", p["label"], "] type ", p["type"] == t.type
VEC3_TRACK a
a.frame = 12
a.value.x = 1.5
a.value.y = 2.5
a.value.z = -3
VEC3_TRACK b = a
VEC3_TRACK c
c = b
a.frame = 99
a.value.x = 0
VEC3 v = c.value
PRINTLN "vec3_track: ", b.frame, " ", b.value.x, " ", b.value.y, " ", b.value.z, " | ", c.frame, " ", v.x, " ", v.y, " ", v.z, " | ", a.frame, " ", a.value.x
QUAT_TRACK q
q.frame = 7
q.value.x = 0.5
q.value.w = 0.25
QUAT_TRACK r = q
q.frame = 1
PRINTLN "quat_track: ", r.frame, " ", r.value.x, " ", r.value.y, " ", r.value.z, " ", r.value.w, " ", typeof(r)
