// A disc opened without blocking: a track chosen while it opens is the
// one that plays.
INSTANCE audio disc
END
disc.async = 1
disc.filename = "disc.cue"
disc.goto_track(1)
disc.play()
UINT32 started = ticks()
INT step = 0
METHOD on_tick()
IF step == 0 && disc.state == 1 && ticks() - started >= 300 && disc.track_count() > 0
PRINTLN "track ", disc.current_track(), " of ", disc.track_count(), " length ", disc.length(), " playing in it: ", disc.tell() > 0 && disc.tell() < 600
step = 1
END IF
IF step == 1 && ticks() - started >= 1500
system.quit()
END IF
END
