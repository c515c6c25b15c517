// N textured sprites (one 16 x 16 picture), every one moved every frame on
// an 800 x 600 window, free-running. After one second of warm-up the frames
// of the next three seconds (and at least two) are counted. Argument: sprites (at most 50,000).
CONST INT most = 50000
image sprites[50000]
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

METHOD place(INT frame)
INT i = 0
LOOP i < count
image s = sprites[i]
s.x = (i * 37 + frame * 3) % 784
s.y = (i * 53 + frame * 2) % 584
i += 1
END LOOP
END

METHOD make()
IF count > most
count = most
END IF
INT i = 0
LOOP i < count
INSTANCE image s
END
s.filename = "sprite.png"
s.width = 16
s.height = 16
sprites[i] = s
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
PRINTLN "sprites ", count, " frames ", frames - counted, " ms ", elapsed
system.quit()
END IF
END
