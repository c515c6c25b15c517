// MPEG-4 audio: the player starts in state 0 with its channels known; a
// looping sound posts on_complete at the end of each pass and starts
// again from the beginning; pan is ignored.
INT passes = 0
DEFINE audio Sound
METHOD on_complete()
passes += 1
PRINTLN "on_complete ", passes
IF passes == 2
.stop()
END IF
END
END
INSTANCE Sound song
END
song.filename = "tone440.m4a"
PRINTLN "loaded: channels ", song.channels, " length ", song.length()
song.looping = 1
song.pan = -1.0
song.play()
UINT32 done = 0
METHOD on_tick()
IF passes == 2 && done == 0
done = ticks()
END IF
IF done > 0 && ticks() - done > 300
PRINTLN "stopped: state ", song.state
system.quit()
END IF
END
