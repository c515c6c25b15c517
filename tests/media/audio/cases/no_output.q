// Without a sound server or card the engine takes the sound library's
// null output and says so once; scripts see what they would with sound:
// positions move and the end comes.
DEFINE audio Sound
METHOD on_complete()
PRINTLN "on_complete: tell ", .tell()
system.quit()
END
END
INSTANCE Sound tone
END
tone.filename = "tone440.ogg"
tone.play()
PRINTLN "playing: length ", tone.length()
