// 200 instances of one 10,000-triangle model (grid.obj beside this script)
// under a directional light on an 800 x 600 window, free-running. After one
// second of warm-up the frames of the next three seconds (and at least two)
// are counted. Argument: "static" for model_static_3d, "model_3d" for
// model_3d.
CONST INT count = 200
CONST INT columns = 20
STRING kind = program.args[length(program.args) - 1]
INT frames = 0
INT counted = 0
INT started = 0

METHOD on_init()
window.width = 800
window.height = 600
window.top_color = 0x000080FF
window.bottom_color = 0x000080FF
system.target_fps = 0
system.background_fps = 0
END

INSTANCE camera view
END
INSTANCE visobj_3d scene
END
INSTANCE light_directional sun
END
view.width = 800
view.height = 600
view.world = scene
sun.z = 1
scene.add(sun)

// Twenty columns of ten, 0.7 units apart, each model half a unit across.
METHOD place(visobj_3d v, INT i)
v.x = (i % columns - 9.5) * 0.7
v.y = (i / columns - 4.5) * 0.7
scene.add(v)
END

INT i = 0
LOOP i < count
IF kind == "model_3d"
INSTANCE model_3d m
END
m.filename = "grid.obj"
place(m, i)
ELSE
INSTANCE model_static_3d s
END
s.filename = "grid.obj"
place(s, i)
END IF
i += 1
END LOOP

METHOD on_load()
system.target_fps = 0
started = ticks()
END

METHOD on_tick()
frames += 1
INT elapsed = ticks() - started
IF elapsed >= 1000 AND counted == 0
counted = frames
started = ticks()
END IF
IF counted > 0 AND elapsed >= 3000 AND frames - counted >= 2
PRINTLN "models ", kind, " frames ", frames - counted, " ms ", elapsed
system.quit()
END IF
END
