// An audio CD image named by its cue sheet: one sub-sound a track, the
// length and position those of the current track, the disc's database
// query as a tag. Play goes on into the next track without a gap, and the
// current track follows what is heard.
DEFINE audio Disc
METHOD on_complete()
PRINTLN "on_complete: track ", .current_track(), " tell ", .tell()
END
END
INSTANCE Disc disc
END
disc.filename = "disc.cue"
PRINTLN "loaded: tracks ", disc.track_count(), " track ", disc.current_track(), " length ", disc.length(), " frequency ", disc.frequency, " state ", disc.state
PRINTLN "query: [", disc.get_tag("CDDB_QUERY"), "]"
disc.track_next()
PRINTLN "next: track ", disc.current_track(), " length ", disc.length()
disc.track_next()
PRINTLN "next after the last: track ", disc.current_track(), " length ", disc.length()
disc.track_previous()
PRINTLN "previous before the first: track ", disc.current_track()
disc.goto_track(7)
PRINTLN "past the last: track ", disc.current_track(), " length ", disc.length()
disc.play()
UINT32 started = ticks()
INT step = 0
UINT32 at = 0
METHOD on_tick()
UINT32 now = ticks() - started
IF step == 0 && now >= 500
disc.stop()
at = now
PRINTLN "stopped in the first track: track ", disc.current_track(), " told near half a second: ", disc.tell() > 400 && disc.tell() < 800
step = 1
END IF
IF step == 1 && now >= at + 200
at = now
disc.track_last()
PRINTLN "the last track: track ", disc.current_track(), " tell ", disc.tell(), " length ", disc.length()
disc.play()
step = 2
END IF
IF step == 2 && now >= at + 900
at = now
disc.goto_track(0)
disc.seek(700)
disc.play()
step = 3
END IF
IF step == 3 && now >= at + 600
at = now
PRINTLN "played on into the next track: track ", disc.current_track(), " length ", disc.length(), " told inside it: ", disc.tell() > 100 && disc.tell() < 590
step = 4
END IF
IF step == 4 && now >= at + 800
system.quit()
END IF
END
