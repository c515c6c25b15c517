// 500 small pictures (64 x 64 PNG, shown at 32 x 32 in rows of 40) and 20
// large ones (2048 x 2048 JPEG, shown at 128 x 128 in rows of 10 below
// them), every one loaded on the image cache's loader thread. Logs "shown"
// once every picture has posted on_load (each is drawn from its first load
// on, so the frame before held them all), then the length of each of the
// next FRAMES frames in ms, then quits. FOLDER is a full path.
//   quarix pictures.q FOLDER FRAMES
STRING folder = program.args[length(program.args) - 2] + "/"
INT frames_wanted = program.args[length(program.args) - 1]
INT small_count = 500
INT large_count = 20
INT loaded = 0
DEFINE image bench_picture
METHOD on_load()
loaded += 1
END
END
METHOD on_init()
window.width = 1280
window.height = 720
system.target_fps = 0
system.background_fps = 0
END
METHOD show(STRING name, INT x, INT y, INT side)
INSTANCE bench_picture picture
END
picture.async_loading = 1
picture.x = x
picture.y = y
picture.width = side
picture.height = side
picture.filename = folder + name
END
INT i = 0
LOOP i < small_count
STRING number = i
IF i < 10
number = "00" + number
ELSEIF i < 100
number = "0" + number
END IF
show("small_" + number + ".png", (i % 40) * 32, (i / 40) * 32, 32)
i += 1
END
i = 0
LOOP i < large_count
STRING number = i
IF i < 10
number = "0" + number
END IF
show("large_" + number + ".jpg", (i % 10) * 128, 448 + (i / 10) * 128, 128)
i += 1
END
INT counted = -1
REAL64 last = 0
METHOD on_tick()
IF counted < 0
IF fuptime() > 120000
PRINTLN "only ", loaded, " of ", small_count + large_count, " pictures loaded in two minutes"
system.quit()
END IF
IF loaded == small_count + large_count
PRINTLN "shown ", fuptime()
counted = 0
last = fuptime()
END IF
RETURN
END IF
REAL64 now = fuptime()
PRINTLN "frame ", now - last
last = now
counted += 1
IF counted >= frames_wanted
system.quit()
END IF
END
