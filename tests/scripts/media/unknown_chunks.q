// A file whose chunks of an unknown type stand before, between and after
// its two tracks: they are skipped wherever they stand, and both tracks'
// notes are read.
INSTANCE midi song
END
song.filename = program.args[length(program.args) - 1]
INT k = 0
LOOP k < length(song.times)
  PRINTLN k, " ", song.times[k], " ", song.notes[k], " ", song.velocities[k]
  k += 1
END
