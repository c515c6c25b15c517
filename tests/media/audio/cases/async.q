// An open without blocking: on_load once when it completes (the
// "frequency" member, read when the name was set, stays 0); a play asked
// for while it loads starts then. A failed one logs its cause once and
// posts nothing.
DEFINE audio Sound
METHOD on_load()
PRINTLN "on_load ", .filename, ": frequency member ", .frequency, " length ", .length()
END
METHOD on_complete()
PRINTLN "on_complete ", .filename
system.quit()
END
END
INSTANCE Sound later
END
INSTANCE Sound never
END
later.async = 1
later.filename = "tone440.flac"
PRINTLN "asked: state ", later.state, " frequency ", later.frequency, " length ", later.length()
later.play()
never.async = 1
never.filename = "missing.ogg"
PRINTLN "missing: state ", never.state
