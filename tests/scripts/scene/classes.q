// The drawable classes' defaults as scripts see them, aliases onto their
// vectors and the blend-mode constants. (Upper-case classes and members are
// out of the scripts' reach, and "none" is a keyword: the unit test reads
// those.)
INSTANCE visobj_2d flat
END
INSTANCE visobj_3d solid
END
INSTANCE group box
END
PRINTLN "2d: ", flat.visible, " ", flat.culled, " ", flat.tint.r, " ", flat.tint.alpha, " ", flat.blendmode, " ", flat.hit_detection_mode, " ", flat.mesh_component_count
PRINTLN "2d vectors: ", flat.scale.x, " ", flat.scale_height, " ", flat.width, " ", flat.color_mask
flat.x = 12
flat.height = 34
PRINTLN "2d aliases: ", flat.position.x, " ", flat.size.y
PRINTLN "3d: ", solid.scale_z, " ", solid.orientation_w, " ", solid.orientation.w, " ", solid.velocity_x
solid.z = 5
PRINTLN "3d alias: ", solid.position.z
PRINTLN "group: ", box.is_private, " ", box.is_flattened, " ", box.visible, " ", box.scale_width
PRINTLN "blendmode: ", blendmode.normal, " ", blendmode.multiply, " ", blendmode.alpha_overlay
