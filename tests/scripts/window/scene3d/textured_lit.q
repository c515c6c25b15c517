// A textured model file under a directional light, shown twice: by a
// model_static_3d on the left and a model_3d on the right. Each is a square
// (4 units across) carrying a checker of two colours (0x00FF00 and
// 0x80FF40, green top left), lit head-on by a light whose diffuse colour
// differs in every channel, so each texel shows multiplied by it channel by
// channel. Round the squares the clear colour shows. A key press makes the
// window and the camera larger; another ends.
METHOD on_init()
window.width = 400
window.height = 200
window.top_color = 0x000080FF
window.bottom_color = 0x000080FF
END
INSTANCE camera view
END
INSTANCE visobj_3d scene
END
INSTANCE model_static_3d square
END
INSTANCE model_3d posable
END
INSTANCE light_directional sun
END
view.width = 400
view.height = 200
view.world = scene
scene.add(sun)
scene.add(square)
scene.add(posable)
sun.ambient = 0x000000FF
sun.diffuse = 0xFF8040FF
sun.z = 1
square.filename = "textured_quad.obj"
square.x = -4
posable.filename = "textured_quad.obj"
posable.x = 4
INT frames = 0
INT phase = 1
INT shown = 0
METHOD on_tick()
frames += 1
IF frames == shown + 5
PRINTLN "phase ", phase, " ", square.mesh_component_count, " ", posable.mesh_component_count
END IF
END
METHOD on_key_down(INT key, INT modifiers)
phase += 1
shown = frames
IF phase == 2
window.width = 600
window.height = 300
view.width = 600
view.height = 300
END IF
IF phase == 3
system.quit()
END IF
END
