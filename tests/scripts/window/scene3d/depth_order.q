// Two boxes in a camera's scene, the nearer one added first: the depth
// buffer, not the order, decides what is in front. The small lit box 13
// units before the eye shows in the middle; the large dark one behind it
// shows round it; the clear colour round both. Then the window and the
// camera grow and the same holds. Each click moves on.
METHOD on_init()
window.width = 200
window.height = 200
window.top_color = 0x204080FF
window.bottom_color = 0x204080FF
END
INSTANCE camera view
END
INSTANCE visobj_3d scene
END
INSTANCE box near
END
INSTANCE box far
END
INSTANCE light_ambient glow
END
INSTANCE material dark
END
dark.ambient = 0x000000FF
dark.diffuse = 0x000000FF
view.width = 200
view.height = 200
view.world = scene
scene.add(glow)
scene.add(near)
scene.add(far)
glow.ambient = 0x00FF00FF
near.size.x = 2
near.size.y = 2
near.size.z = 2
near.z = 5
far.size.x = 6
far.size.y = 6
far.size.z = 6
far.z = -5
far.material = dark
INT frames = 0
INT shown = 0
INT step = 0
METHOD on_tick()
frames += 1
IF frames == shown + 5
PRINTLN "step ", step
END IF
END
METHOD on_mouse_click(INT x, INT y, INT b)
step += 1
shown = frames
IF step == 1
window.width = 300
window.height = 240
view.width = 300
view.height = 240
ELSE
system.quit()
END IF
END
