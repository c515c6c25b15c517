// A playlist plays its first entry (M3U, PLS, ASX; one playlist inside
// another is followed; a relative entry is found beside the list). One
// that lists itself, or lists nothing, cannot be played.
DEFINE audio Sound
METHOD on_complete()
PRINTLN "on_complete ", .filename
system.quit()
END
END
INSTANCE audio sound
END
STRING names[6]
names[0] = "list.m3u"
names[1] = "list.pls"
names[2] = "outer.asx"
names[3] = "lists/inner.m3u"
names[4] = "self.m3u"
names[5] = "none.pls"
INT i = 0
LOOP i < 6
sound.state = 0
sound.filename = names[i]
PRINTLN names[i], ": state ", sound.state, " length ", sound.length()
i += 1
END
INSTANCE Sound listed
END
listed.filename = "list.m3u"
listed.play()
