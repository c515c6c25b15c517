// Seeks while the sound is being fed: each one lands where it was asked,
// however often they come.
INSTANCE audio tone
END
tone.filename = "tone660.wav"
tone.looping = 1
tone.play()
INT turns = 0
INT wrong = 0
METHOD on_tick()
INT i = 0
LOOP i < 200
UINT32 target = ((turns * 200 + i) * 37) % 4000
tone.seek(target)
UINT32 told = tone.tell()
IF told < target || told > target + 200
wrong += 1
END IF
i += 1
END
turns += 1
IF turns == 60
PRINTLN "seeks: ", turns * 200, " wrong: ", wrong
system.quit()
END IF
END
