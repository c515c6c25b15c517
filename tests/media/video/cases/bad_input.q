// Files that cannot be played, and names that choose no player: each open
// that fails logs its cause and leaves the video without a player (size
// 0x0, length and tell 0, the methods doing nothing). Drawn, such a video
// shows nothing and tries again now and then without a word, and the main
// loop goes on. A movie without a single frame opens and ends at once;
// names are told apart by their last extension, in any case.
METHOD on_init()
window.width = 200
window.height = 100
END
DEFINE video Movie
METHOD on_complete()
PRINTLN .filename, " complete at ", .tell()
END
END
INSTANCE Movie movie
END
INSTANCE Movie empty_frames
END
STRING names[14]
names[0] = "missing.mp4"
names[1] = "empty.mp4"
names[2] = "cut.mp4"
names[3] = "noise.avi"
names[4] = "words.mov"
names[5] = "sound.mp4"
names[6] = "unknown.avi"
names[7] = "huge.avi"
names[8] = "clip.mp4.old"
names[9] = "clip"
names[10] = "http://127.0.0.1:9/none.mp4"
names[11] = "CLIP.MP4"
names[12] = "silent.wmv"
names[13] = "zero.avi"
INT i = 0
LOOP i < 14
movie.filename = names[i]
movie.play()
movie.seek(500)
PRINTLN names[i], ": ", movie.native.x, "x", movie.native.y, " length ", movie.length(), " tell ", movie.tell(), " state ", movie.state
movie.state = 0
i += 1
END
movie.filename = "missing.mp4"
empty_frames.filename = "zero.avi"
empty_frames.play()
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 120
PRINTLN "the loop went on for 120 frames"
movie.filename = ""
PRINTLN "emptied: ", movie.native.x, "x", movie.native.y
system.quit()
END IF
END
