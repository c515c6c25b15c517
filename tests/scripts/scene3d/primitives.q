// The primitives and MESH_3D as scripts see them: members and their
// defaults, setting one marks the object to be rebuilt at its next draw,
// "cull_backfaces" is another name of backface_culling, and the skin
// commands. (Drawing them is the window cases' and the unit tests' part.)
INSTANCE box crate
END
INSTANCE sphere ball
END
INSTANCE torus ring
END
INSTANCE cone hat
END
INSTANCE cylinder can
END
INSTANCE gear cog
END
INSTANCE plane floor
END
INSTANCE lathe vase
END
INSTANCE extrude bar
END
PRINTLN "box: ", crate.nx, " ", crate.ny, " ", crate.nz, " size ", crate.size.x, " ", crate.size.y, " ", crate.size.z
PRINTLN "primitive: ", crate.uv_scale.x, " ", crate.solid, " smoothed ", crate.is_smoothed, " culling ", crate.backface_culling, " ", crate.cull_backfaces
PRINTLN "sphere: ", ball.nx, " ", ball.ny, " ", ball.x_radius, " ", ball.y_radius, " ", ball.z_radius
PRINTLN "torus: ", ring.nx, " ", ring.ny, " ", ring.inner_radius, " ", ring.outer_radius
PRINTLN "cone: ", hat.ny, " ", hat.bottom_radius, " height ", hat.size.y
PRINTLN "cylinder: ", can.ny, " ", can.top_radius, " ", can.bottom_radius, " height ", can.size.y
PRINTLN "gear: ", cog.inner_radius, " ", cog.outer_radius, " ", cog.tooth_depth, " ", cog.teeth, " width ", cog.size.x
PRINTLN "plane, lathe, extrude: ", floor.nx, " ", floor.ny, " ", vase.nx, " ", bar.ny
crate.dirty = 0
crate.nz = 5
ball.dirty = 0
ball.y_radius = 2
cog.dirty = 0
cog.teeth = 8
floor.dirty = 0
floor.nx = 3
PRINTLN "marked: ", crate.dirty, " ", ball.dirty, " ", cog.dirty, " ", floor.dirty
crate.dirty = 0
crate.solid = 0
crate.cull_backfaces = 0
PRINTLN "not marked: ", crate.dirty, "; culling ", crate.backface_culling

// A box is a MESH_3D: its skin and the commands on its model, which is made
// at its first draw.
PRINTLN "skin: ", crate.skin.m0, " ", crate.skin.m5, " ", crate.skin.m10, " ", crate.skin.m15
crate.calc_normals()
crate.calc_face_normals()
crate.save_as("")
crate.save_as("nothing.bz3")
PRINTLN "without a model yet: ", crate.mesh_component_count
crate.scale_xyz(2, 3, 4)
PRINTLN "scaled: ", crate.skin.m0, " ", crate.skin.m5, " ", crate.skin.m10
crate.rotate_xyz(90, 0, 0)
// The rotation acts first: y goes to z, then z is scaled by 4.
PRINTLN "rotated first: ", crate.skin.m6, " ", crate.skin.m9
