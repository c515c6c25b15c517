// Sounds that cannot be played: each load logs its cause and leaves
// "state" 5 and no player; the natives then do nothing and answer 0. An
// empty name deletes the player and leaves "state" as it was.
INSTANCE audio sound
END
STRING names[7]
names[0] = "missing.mp3"
names[1] = "empty.mp3"
names[2] = "cut.mp3"
names[3] = "noise.ogg"
names[4] = "words.xyz"
names[5] = "http://127.0.0.1:9/none.mp3"
names[6] = "tone440.wav"
INT i = 0
LOOP i < 7
sound.state = 0
sound.filename = names[i]
sound.play()
// A sound that plays may already have been heard for a few milliseconds.
INT heard = sound.tell()
IF heard < 250
heard = 0
END
PRINTLN names[i], ": state ", sound.state, " length ", sound.length(), " tell ", heard, " tracks ", sound.track_count()
i += 1
END
sound.filename = ""
PRINTLN "emptied: state ", sound.state, " length ", sound.length(), " tag length ", length(sound.get_tag("TITLE"))
system.quit()
