// A camera moving through a lit scene of sky domes: a dome textured red
// down to the horizon behind a lit cap (its material lit, so the lights'
// ambient parts show: the dome's normals are zero), under each light type
// in turn - a directional light (blue), a spot light just above straight
// ahead (red inside its cone, dark outside, dark once the camera has turned
// away, where an ambient light tints it), a point light whose attenuation
// halves it, seen from further forward. A second camera's scene
// holds only an ambient light (green), which must not reach the first
// scene. Last the window and the camera shrink. A key press moves on.
METHOD on_init()
window.width = 400
window.height = 200
window.top_color = 0x80FF40FF
window.bottom_color = 0x80FF40FF
END
INSTANCE camera eye
END
INSTANCE camera other
END
INSTANCE visobj_3d scene
END
INSTANCE visobj_3d other_scene
END
INSTANCE sky_dome backdrop
END
INSTANCE sky_dome cap
END
INSTANCE light_directional sun
END
INSTANCE light_spot torch
END
INSTANCE light_point bulb
END
INSTANCE light_ambient glow
END
INSTANCE light_ambient fill
END
INSTANCE material lit
END
lit.ambient = 0xFFFFFFFF
lit.diffuse = 0xFFFFFFFF

eye.width = 400
eye.height = 200
eye.world = scene
scene.add(backdrop)
scene.add(cap)
scene.add(sun)
scene.add(torch)
scene.add(bulb)
scene.add(fill)
backdrop.filename = "red8.png"
backdrop.radius = 100
// The cap ends 5 degrees above the horizon.
cap.material = lit
cap.radius = 50
cap.sphere_amount = 0.9444444
cap.nx = 120
cap.ny = 40
sun.ambient = 0x0000FFFF
sun.diffuse = 0x000000FF
torch.visible = 0
torch.y = 0.5
torch.z = -3
torch.falloff_angle = 8
torch.ambient = 0xFF0000FF
torch.diffuse = 0x000000FF
torch.constant_attentuation = 1
torch.linear_attentuation = 0
fill.visible = 0
fill.ambient = 0x204060FF
bulb.visible = 0
bulb.ambient = 0xFFFFFFFF
bulb.diffuse = 0x000000FF
bulb.constant_attentuation = 0
bulb.linear_attentuation = 0.04

other.x = 399
other.y = 199
other.width = 1
other.height = 1
other.world = other_scene
other_scene.add(glow)
glow.ambient = 0x00FF00FF

INT phase = 1
INT frames = 0
INT shown = 0
METHOD on_tick()
frames += 1
IF frames == shown + 5
PRINTLN "phase ", phase
END IF
END
METHOD on_key_down(INT key, INT modifiers)
phase += 1
shown = frames
IF phase == 2
sun.visible = 0
torch.visible = 1
END IF
IF phase == 3
eye.yaw(180)
fill.visible = 1
END IF
IF phase == 4
eye.yaw(180)
eye.forward(10)
fill.visible = 0
torch.visible = 0
bulb.visible = 1
END IF
IF phase == 5
window.width = 300
window.height = 150
eye.width = 300
eye.height = 150
END IF
IF phase == 6
system.quit()
END IF
END
