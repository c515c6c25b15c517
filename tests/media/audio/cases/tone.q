// A tone plays at its own frequency and level, ends with on_complete once
// and is followed by silence; the members read at load tell the sound.
DEFINE audio Sound
METHOD on_complete()
PRINTLN "on_complete: tell ", .tell(), " state ", .state
END
END
INSTANCE Sound tone
END
PRINTLN "before load: length ", tone.length(), " tell ", tone.tell(), " state ", tone.state
tone.filename = "tone440.wav"
PRINTLN "loaded: length ", tone.length(), " frequency ", tone.frequency, " channels ", tone.channels, " state ", tone.state, " tell ", tone.tell()
tone.play()
PRINTLN "playing: state ", tone.state
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 150
PRINTLN "after the end: tell ", tone.tell()
system.quit()
END IF
END
