// pitch moves a tone's frequency and keeps its length: 1.5 set before
// play turns 440 Hz into 660 Hz; 0.5 set while a second tone plays turns
// 880 Hz into 440 Hz from then on. The player keeps 0.5 .. 2.0.
INT done = 0
DEFINE audio Sound
METHOD on_complete()
PRINTLN "on_complete ", .filename, " tell ", .tell()
done += 1
END
END
INSTANCE Sound up
END
INSTANCE Sound down
END
up.filename = "tone440.wav"
up.pitch = 1.5
up.play()
down.filename = "tone880.wav"
INT step = 0
UINT32 ended = 0
METHOD on_tick()
IF step == 0 && done == 1
ended = ticks()
step = 1
END IF
IF step == 1 && ticks() - ended >= 300
down.play()
down.pitch = 0.5
step = 2
END IF
IF step == 2 && done == 2
system.quit()
END IF
END
