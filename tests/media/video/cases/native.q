// A movie in a child window of its own over the scene. The .mp4 one shows
// its first picture before play and the .avi one, hidden, nothing; the
// picture follows seeks, the window follows the object when it moves and
// grows (the movie stretched to it) and when the engine's window is
// resized; at the end the object hears on_complete and the movie pauses.
// Then names that open nothing: a missing .avi leaves no player and no
// file name, a missing .mp4 a player without a movie, another extension
// nothing. Each key press moves on (the input script probes in between).
METHOD on_init()
window.width = 300
window.height = 200
window.top_color = 0x306090FF
window.bottom_color = 0x306090FF
END
DEFINE native_video Movie
METHOD on_complete()
PRINTLN .filename, " complete, at the end ", .tell() >= 2900, " state ", .state
END
END
INSTANCE Movie movie
END
INSTANCE Movie hidden
END
movie.filename = "clip.mp4"
movie.x = 20
movie.y = 30
hidden.visible = 0
hidden.filename = "clip.avi"
hidden.x = 200
hidden.y = 30
PRINTLN "size ", movie.width, "x", movie.height, " length ", movie.length(), " state ", movie.state
PRINTLN "hidden ", hidden.width, "x", hidden.height, " length ", hidden.length()
INT step = 0
INT frames = 0
INT waited = 0
METHOD on_tick()
frames += 1
IF step == 0 AND frames == 10
PRINTLN "before play"
step = 1
END IF
IF step == 2 AND movie.tell() > 300
movie.stop()
movie.seek(1500)
step = 3
waited = frames
END IF
IF step == 3 AND frames == waited + 20
PRINTLN "at ", movie.tell(), " state ", movie.state
step = 4
END IF
IF step == 5 AND frames == waited + 20
PRINTLN "moved to ", movie.x, ",", movie.y, " ", movie.width, "x", movie.height, " in ", window.width, "x", window.height
step = 6
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
IF step == 1
movie.play()
step = 2
RETURN
END IF
IF step == 4
movie.x = 100
movie.y = 60
movie.width = 128
movie.height = 96
window.width = 360
window.height = 240
waited = frames
step = 5
RETURN
END IF
IF step == 6
movie.seek(2500)
movie.play()
step = 7
RETURN
END IF
IF step == 7
movie.filename = "missing.avi"
PRINTLN "missing.avi: name [", movie.filename, "] native ", movie.native.x, "x", movie.native.y
movie.play()
PRINTLN "length ", movie.length(), " tell ", movie.tell(), " state ", movie.state
movie.filename = "missing.mp4"
PRINTLN "missing.mp4: name [", movie.filename, "] native ", movie.native.x, "x", movie.native.y, " length ", movie.length()
movie.play()
movie.filename = "notes.txt"
PRINTLN "notes.txt: name [", movie.filename, "] native ", movie.native.x, "x", movie.native.y
step = 8
END IF
END
