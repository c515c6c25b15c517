// A sound stopped and rewound stays at its start until played, and then
// plays whole: moving a paused sound loses none of what it queued.
INSTANCE audio tone
END
tone.filename = "tone440.wav"
tone.play()
UINT32 started = ticks()
INT step = 0
UINT32 stoppedAt = 0
METHOD on_tick()
UINT32 now = ticks() - started
IF step == 0 && now >= 300
tone.stop()
tone.rewind()
stoppedAt = now
PRINTLN "stopped and rewound: tell ", tone.tell()
step = 1
END IF
IF step == 1 && now >= stoppedAt + 200
PRINTLN "still at the start: tell ", tone.tell()
tone.play()
step = 2
END IF
IF step == 2 && now >= stoppedAt + 1500
system.quit()
END IF
END
