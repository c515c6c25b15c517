// spectrum: the magnitudes of what is heard, spanning 0 .. 22050 Hz in as
// many values as the power of two at or above the count (64 .. 8192); a
// tone shows as a peak at its frequency. Nothing before play, for a
// channel the sound does not have, or without a sound.
REAL32 values[]
METHOD peak() RETURNS INT
INT best = 0
INT i = 0
LOOP i < length(values)
IF values[i] > values[best]
best = i
END IF
i += 1
END LOOP
RETURN best
END
INSTANCE audio tone
END
INSTANCE audio silent
END
PRINTLN "without a sound: ", length(silent.spectrum(512, 0))
tone.filename = "tone660.wav"
PRINTLN "before play: ", length(tone.spectrum(512, 0))
tone.play()
tone.spectrum(512, 0)
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 30
values = tone.spectrum(512, 0)
INT at = peak()
INT level = values[at] * 10 + 0.5
PRINTLN length(values), " values, peak at ", at, " (", at * 22050 / 512, " Hz), level ", level, " tenths"
values = tone.spectrum(4000, 1)
at = peak()
PRINTLN length(values), " values, peak at ", at, " (", at * 22050 / 4096, " Hz)"
PRINTLN "sizes: ", length(tone.spectrum(100, 0)), " ", length(tone.spectrum(20000, 0)), " ", length(tone.spectrum(0, 0))
PRINTLN "channel 2: ", length(tone.spectrum(64, 2))
system.quit()
END IF
END
