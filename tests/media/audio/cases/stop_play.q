// stop keeps the position and silences the sound at once; play resumes
// where it stopped.
INSTANCE audio tone
END
tone.filename = "tone660.wav"
tone.play()
UINT32 started = ticks()
INT step = 0
UINT32 kept = 0
METHOD on_tick()
UINT32 now = ticks() - started
IF step == 0 && now >= 500
tone.stop()
kept = tone.tell()
PRINTLN "stopped: state ", tone.state, " told near half a second: ", kept > 400 && kept < 900
step = 1
END IF
IF step == 1 && now >= 1000
PRINTLN "still where it stopped: ", tone.tell() == kept
tone.play()
step = 2
END IF
IF step == 2 && now >= 1500
tone.stop()
PRINTLN "resumed then stopped: state ", tone.state, " told near one second: ", tone.tell() > 900 && tone.tell() < 1600
step = 3
END IF
IF step == 3 && now >= 2000
system.quit()
END IF
END
