// A 2048 x 2048 JPEG appearing in a window that already shows another one
// of the same kind, as a slideshow or a gallery opens its next picture:
// both loaded on the image cache's loader thread, with mipmaps, shown at
// 320 x 320. Logs the longest frame while the first appears ("first", which
// also pays the rasteriser's one-time set-up for drawing such a texture),
// of the 60 frames of the settled scene before the second is asked for
// ("scene"), and while the second appears ("appear": from the frame that
// assigns its file name until 60 frames after its on_load, which comes
// with the first frame that draws it), then quits.
//   quarix appear.q FIRST SECOND   (full paths)
STRING first_name = program.args[length(program.args) - 2]
STRING second_name = program.args[length(program.args) - 1]
INT loads = 0
DEFINE image timed_picture
METHOD on_load()
loads += 1
END
END
METHOD on_init()
window.width = 700
window.height = 360
system.target_fps = 0
system.background_fps = 0
END
INSTANCE timed_picture first
END
INSTANCE timed_picture second
END
first.x = 20
first.y = 20
first.width = 320
first.height = 320
first.async_loading = 1
second.x = 360
second.y = 20
second.width = 320
second.height = 320
second.async_loading = 1
INT phase = 0
INT frames = 0
INT since_load = 0
REAL64 last = 0
REAL64 longest = 0
// Ends a phase: the longest frame under its name.
METHOD report(STRING name)
PRINTLN name, " ", longest
longest = 0
frames = 0
since_load = 0
phase += 1
END
METHOD on_tick()
REAL64 now = fuptime()
IF frames > 0 AND now - last > longest
longest = now - last
END IF
last = now
frames += 1
IF now > 120000
PRINTLN "the pictures did not load in two minutes"
system.quit()
END IF
IF phase == 0
// The window settles first.
IF frames == 30
longest = 0
first.filename = first_name
phase = 1
END IF
ELSEIF phase == 1
IF loads > 0
since_load += 1
END IF
IF since_load == 60
report("first")
END IF
ELSEIF phase == 2
IF frames == 60
report("scene")
second.filename = second_name
END IF
ELSEIF phase == 3
IF loads > 1
since_load += 1
END IF
IF since_load == 60
report("appear")
system.quit()
END IF
END IF
END
