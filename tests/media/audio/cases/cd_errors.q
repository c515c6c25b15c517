// What cannot be played as an audio CD logs its cause and leaves "state" 5:
// a drive letter with no drive behind it, a cue sheet that is missing, that
// names a missing image, that is no cue sheet, or that lists only data. An
// image cut short of what its cue sheet says plays what it holds: its
// second track starts past its end and is no sub-sound.
INSTANCE audio sound
END
STRING names[7]
names[0] = "d:"
names[1] = "C:"
names[2] = "missing.cue"
names[3] = "gone.cue"
names[4] = "words.cue"
names[5] = "data.cue"
names[6] = "cut.cue"
INT i = 0
LOOP i < 7
sound.state = 0
sound.filename = names[i]
PRINTLN names[i], ": state ", sound.state, " tracks ", sound.track_count(), " length ", sound.length(), " tag [", sound.get_tag("CDDB_QUERY"), "]"
i += 1
END
DEFINE audio Cut
METHOD on_complete()
PRINTLN "the cut image ended"
system.quit()
END
END
INSTANCE Cut cut
END
cut.filename = "cut.cue"
cut.play()
