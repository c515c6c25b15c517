// One movie of each container side by side. Before the first play the
// .mov, .m4v and .mp4 ones show their first picture and the .avi and .wmv
// ones nothing; once played, each shows the picture of the time it is
// sought to, upright (the clips' black quarter bottom-right), also when
// paused and after the window is resized. Each key press moves on to the
// next step (the input script probes the pixels in between).
METHOD on_init()
window.width = 400
window.height = 100
window.top_color = 0x306090FF
window.bottom_color = 0x306090FF
END
METHOD place(video movie, STRING file, INT x)
movie.filename = file
movie.x = x
movie.y = 20
END
INSTANCE video avi
END
INSTANCE video wmv
END
INSTANCE video mov
END
INSTANCE video m4v
END
INSTANCE video mp4
END
place(avi, "clip.avi", 10)
place(wmv, "clip.wmv", 90)
place(mov, "clip.mov", 170)
place(m4v, "clip.m4v", 250)
place(mp4, "clip.mp4", 330)
PRINTLN "sizes ", avi.width, "x", avi.height, " ", wmv.width, "x", wmv.height, " ", mov.width, "x", mov.height, " ", m4v.width, "x", m4v.height, " ", mp4.width, "x", mp4.height
PRINTLN "lengths ", avi.length(), " ", wmv.length(), " ", mov.length(), " ", m4v.length(), " ", mp4.length()
METHOD seek_all(UINT32 time)
avi.seek(time)
wmv.seek(time)
mov.seek(time)
m4v.seek(time)
mp4.seek(time)
END
METHOD all_past(UINT32 time) RETURNS BOOL
RETURN avi.tell() > time AND wmv.tell() > time AND mov.tell() > time AND m4v.tell() > time AND mp4.tell() > time
END
INT step = 0
INT frames = 0
INT waited = 0
METHOD on_tick()
frames += 1
IF step == 0 AND frames == 10
PRINTLN "before play"
step = 1
END IF
IF step == 2 AND all_past(300)
avi.stop()
wmv.stop()
mov.stop()
m4v.stop()
mp4.stop()
seek_all(1500)
step = 3
waited = frames
END IF
IF step == 3 AND frames == waited + 20
PRINTLN "at ", avi.tell(), " ", wmv.tell(), " ", mov.tell(), " ", m4v.tell(), " ", mp4.tell(), " state ", avi.state
step = 4
END IF
IF step == 5 AND frames == waited + 20
PRINTLN "at ", avi.tell(), " ", wmv.tell(), " ", mov.tell(), " ", m4v.tell(), " ", mp4.tell(), " in ", window.width, "x", window.height
step = 6
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
IF step == 1
avi.play()
wmv.play()
mov.play()
m4v.play()
mp4.play()
step = 2
END IF
IF step == 4
seek_all(2500)
window.width = 440
window.height = 130
waited = frames
step = 5
END IF
END
