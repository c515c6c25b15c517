// The end of a movie and the times it is sent to. A looping movie posts
// on_complete at each end and starts over; one that does not loop posts it
// once, stays paused at its end and posts it again at the next play; stop
// pauses where the movie is; seeks past the end (also times whose
// milliseconds × 10,000 outgrow 32 bits) land at the end; rewind on a
// paused movie stays paused at 0.
INT loops = 0
BOOL looped_on = 1
INT ends = 0
DEFINE video Movie
METHOD on_complete()
IF .looping
loops += 1
looped_on = looped_on AND .tell() < 1000
IF loops == 2
.stop()
END IF
ELSE
ends += 1
PRINTLN "ended ", ends, " at ", .tell(), " of ", .length(), ", state ", .state
END IF
END
END
INSTANCE Movie looper
END
INSTANCE Movie once
END
looper.filename = "clip.mov"
looper.looping = 1
looper.play()
once.filename = "clip.avi"
once.play()
INT step = 0
UINT32 at = 0
UINT32 since = 0
METHOD on_tick()
IF step == 0 AND once.tell() > 1000
once.stop()
at = once.tell()
since = ticks()
step = 1
END IF
IF step == 1 AND ticks() - since > 300
PRINTLN "stopped: held ", once.tell() == at, ", state ", once.state
once.play()
step = 2
END IF
IF step == 2 AND once.tell() > at + 100
PRINTLN "played on from there"
step = 3
END IF
IF step == 3 AND ends == 1
since = ticks()
step = 4
END IF
IF step == 4 AND ticks() - since > 300
PRINTLN "after the end: ", once.tell()
once.play()
step = 5
END IF
IF step == 5 AND ends == 2 AND loops == 2
PRINTLN "looped ", loops, ", starting over each time: ", looped_on, ", state ", looper.state
once.seek(429497)
looper.seek(429497)
since = ticks()
step = 6
END IF
IF step == 6 AND ticks() - since > 300
PRINTLN "sought to 429497: ", once.tell(), " ", looper.tell()
once.seek(4294967295)
looper.seek(4294967295)
since = ticks()
step = 7
END IF
IF step == 7 AND ticks() - since > 300
PRINTLN "sought to 4294967295: ", once.tell(), " ", looper.tell()
once.rewind()
since = ticks()
step = 8
END IF
IF step == 8 AND ticks() - since > 300
PRINTLN "rewound: ", once.tell(), ", ends ", ends
system.quit()
END IF
END
