// sky_dome and world as scripts see them: the dome's members and their
// defaults (it is built when first drawn), and a world's gravity with its
// three other names.
INSTANCE sky_dome sky
END
INSTANCE world here
END
PRINTLN "dome: ", sky.nx, " ", sky.ny, " ", sky.radius, " ", sky.texture_amount, " ", sky.sphere_amount
PRINTLN "not built yet: ", sky.mesh_component_count, " ", sky.dirty
sky.nx = 12
sky.dirty = 0
sky.ny = 4
PRINTLN "assigning marks it to be built: ", sky.dirty, " ", sky.nx, " ", sky.ny
PRINTLN "world: ", here.gravity.y, " ", here.gravity_x, " ", here.gravity_y, " ", here.gravity_z
here.gravity_y = -1.62
PRINTLN "moon: ", here.gravity.y
