// N closed blobs of four curves each (path_2d), every one moved and
// reshaped, so flattened again, every frame on an 800 x 600 window,
// free-running. After one second of warm-up the frames of the next three
// seconds (and at least two) are counted. Argument: shapes (at most 10,000).
CONST INT most = 10000
path_2d shapes[10000]
INT count = program.args[length(program.args) - 1]
INT frames = 0
INT counted = 0
INT started = 0

METHOD on_init()
window.width = 800
window.height = 600
system.target_fps = 0
system.background_fps = 0
END

// A circle of radius r about the object's origin, its radius moving with
// the frame: four cubics with the usual 0.5523 controls.
METHOD outline(path_2d p, INT i, INT frame)
REAL r = 6 + 3 * sin((i * 7 + frame) * 0.05)
REAL k = r * 0.5523
p.clear()
p.do_move(r, 0)
p.do_spline(0, r, r, k, k, r)
p.do_spline(0 - r, 0, 0 - k, r, 0 - r, k)
p.do_spline(0, 0 - r, 0 - r, 0 - k, 0 - k, 0 - r)
p.do_spline(r, 0, k, 0 - r, r, 0 - k)
END

METHOD place(INT frame)
INT i = 0
LOOP i < count
path_2d p = shapes[i]
p.x = (i * 37 + frame * 3) % 780 + 10
p.y = (i * 53 + frame * 2) % 580 + 10
outline(p, i, frame)
i += 1
END LOOP
END

METHOD make()
IF count > most
count = most
END IF
INT i = 0
LOOP i < count
INSTANCE path_2d p
END
p.closed = 1
shapes[i] = p
i += 1
END LOOP
place(0)
END

make()

METHOD on_load()
system.target_fps = 0
started = ticks()
END

METHOD on_tick()
frames += 1
place(frames)
INT elapsed = ticks() - started
IF elapsed >= 1000 AND counted == 0
counted = frames
started = ticks()
END IF
IF counted > 0 AND elapsed >= 3000 AND frames - counted >= 2
PRINTLN "shapes ", count, " frames ", frames - counted, " ms ", elapsed
system.quit()
END IF
END
