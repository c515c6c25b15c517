// A posed skinned model on the screen: the sample model file's quad (one
// unit, scaled by 4) whose right side follows the "arm" bone by a quarter
// of its rise. At frame 5 the arm has risen half a unit, so the right top
// corner stands half a unit (8 pixels here) higher than the left one.
METHOD on_init()
window.width = 200
window.height = 200
window.top_color = 0x000080FF
window.bottom_color = 0x000080FF
END
INSTANCE camera view
END
INSTANCE visobj_3d scene
END
INSTANCE model_3d quad
END
INSTANCE light_ambient glow
END
view.width = 200
view.height = 200
view.world = scene
scene.add(glow)
scene.add(quad)
glow.ambient = 0x00FF00FF
quad.filename = "../../../scene3d/model_seeds/skinned.bz3"
quad.backface_culling = 0
quad.scale.x = 4
quad.scale.y = 4
quad.scale.z = 4
quad.time = 5
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "ready ", quad.mesh_component_count
END IF
END
METHOD on_mouse_click(INT x, INT y, INT b)
system.quit()
END
