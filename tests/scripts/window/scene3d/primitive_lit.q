// A box primitive on the screen, lit by a green ambient light only: its
// front face (4 units wide, 18 in front of the eye) covers the middle of
// the window, 41 pixels to each side, and the clear colour shows round it.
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
INSTANCE box crate
END
INSTANCE light_ambient glow
END
view.width = 200
view.height = 200
view.world = scene
scene.add(glow)
scene.add(crate)
glow.ambient = 0x00FF00FF
crate.size.x = 4
crate.size.y = 4
crate.size.z = 4
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "ready"
END IF
END
METHOD on_mouse_click(INT x, INT y, INT b)
system.quit()
END
