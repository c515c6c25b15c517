// model_static_2d, model_static_3d and model_3d as scripts see them: the
// members and their defaults, and a file name that gives no model (logged
// by the model cache, nothing shown, a native size of 0).
INSTANCE model_static_2d flat
END
INSTANCE model_static_3d statue
END
INSTANCE model_3d walker
END
PRINTLN "flat: '", flat.filename, "' ", flat.is_smoothed, " ", flat.cull_backfaces, " ", flat.mesh_component_count
PRINTLN "statue: '", statue.filename, "' ", statue.backface_culling, " skin ", statue.skin.m0, " ", statue.skin.m15
PRINTLN "walker: ", walker.time, " ", walker.blend_duration, " ", walker.looping
statue.filename = "missing.bz3"
PRINTLN "missing: ", statue.mesh_component_count, " ", statue.native.x, " ", statue.native.y
walker.filename = ""
PRINTLN "no name: ", walker.mesh_component_count, " ", walker.native.z
INSTANCE animation walk
END
walker.animation = walk
walker.time = 12.5
walker.blend_duration = 4
walker.looping = 1
PRINTLN "set: ", walker.time, " ", walker.blend_duration, " ", walker.looping
