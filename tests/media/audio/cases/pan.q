// pan is a balance: -1 keeps the left side only, 1 the right side only;
// set before play, it holds from the first sample. A pan written while
// the sound plays applies at once to what follows.
INT done = 0
DEFINE audio Sound
METHOD on_complete()
PRINTLN "on_complete ", .filename, " pan ", .pan
done += 1
END
END
INSTANCE Sound left
END
INSTANCE Sound right
END
left.filename = "tone440.wav"
left.pan = -1.0
right.filename = "tone880.wav"
left.play()
INT step = 0
UINT32 ended = 0
METHOD on_tick()
IF step == 0 && done == 1
ended = ticks()
step = 1
END IF
// A pause between the two, so that they are told apart.
IF step == 1 && ticks() - ended >= 300
right.play()
right.pan = 1.0
step = 2
END IF
IF step == 2 && done == 2
system.quit()
END IF
END
