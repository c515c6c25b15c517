// A looping movie in a child window starts over at each end and hears
// on_complete each time; a new file name while it plays stops it and
// destroys its window, and the new movie's window shows at the object's
// place from the next frame on. rewind goes back to the start and stays
// there while the movie is not playing. A seek past the end stops at the
// end; volumes out of range are taken without harm.
METHOD on_init()
window.width = 200
window.height = 120
window.top_color = 0x306090FF
window.bottom_color = 0x306090FF
END
INT completes = 0
DEFINE native_video Movie
METHOD on_complete()
completes += 1
PRINTLN "complete ", completes, ", at the start again ", .tell() < 1000
END
END
INSTANCE Movie movie
END
movie.looping = 1
movie.filename = "clip.avi"
movie.x = 40
movie.y = 30
movie.play()
INT step = 0
INT frames = 0
INT waited = 0
METHOD on_tick()
frames += 1
IF step == 0 AND completes == 2
movie.filename = "clip.mov"
step = 1
waited = frames
END IF
IF step == 1 AND frames == waited + 10
PRINTLN "replaced: ", movie.filename, " ", movie.width, "x", movie.height, " tell ", movie.tell()
step = 2
END IF
IF step == 3 AND frames == waited + 20
PRINTLN "sought to ", movie.tell()
step = 4
END IF
IF step == 5 AND frames == waited + 20
PRINTLN "rewound to ", movie.tell()
step = 6
END IF
IF step == 7 AND frames == waited + 20
PRINTLN "sought past the end to ", movie.tell(), " of ", movie.length(), ", volume ", movie.volume
step = 8
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
IF step == 2
movie.seek(1500)
waited = frames
step = 3
RETURN
END IF
IF step == 4
movie.rewind()
waited = frames
step = 5
RETURN
END IF
IF step == 6
movie.volume = -2
movie.volume = 7
movie.seek(4000000000)
waited = frames
step = 7
END IF
END
