// An audio_3d is heard from its node: to the listener's right at x = 5,
// to its left at x = -5 (the listener stays at the origin facing -z).
INT done = 0
DEFINE audio_3d Placed
METHOD on_complete()
done += 1
END
END
INSTANCE Placed right
END
INSTANCE Placed left
END
right.position.x = 5.0
right.filename = "tone440.wav"
left.position.x = -5.0
left.filename = "tone880.wav"
PRINTLN "length ", right.length(), " ", left.length()
right.play()
INT step = 0
UINT32 ended = 0
METHOD on_tick()
IF step == 0 && done == 1
ended = ticks()
step = 1
END IF
IF step == 1 && ticks() - ended >= 300
left.play()
step = 2
END IF
IF step == 2 && done == 2
system.quit()
END IF
END
