// A sound over 48.7 s at 44.1 kHz: its frames times 1000 no longer fit in
// 32 bits, and its length and positions are still right.
INSTANCE audio sound
END
sound.filename = "long.flac"
PRINTLN "length ", sound.length()
sound.play()
sound.seek(65000)
UINT32 started = ticks()
METHOD on_tick()
IF ticks() - started >= 300
UINT32 told = sound.tell()
PRINTLN "told past 65 s: ", told >= 65100 && told < 66000
system.quit()
END IF
END
