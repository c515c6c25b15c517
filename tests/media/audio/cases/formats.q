// Every format plays, and its length is the decoder's (formats.check
// compares them with ffprobe's). MPEG-4 audio, in any case of its
// extension, starts in state 0 with its channel count filled in.
STRING names[6]
names[0] = "tone440.wav"
names[1] = "tone440.mp3"
names[2] = "tone440.ogg"
names[3] = "tone440.flac"
names[4] = "tone440.m4a"
names[5] = "TONE440.M4A"
INSTANCE audio sound
END
INT i = 0
LOOP i < 6
sound.filename = names[i]
PRINTLN "length ", names[i], " ", sound.length(), " frequency ", sound.frequency, " channels ", sound.channels
i += 1
END
system.quit()
