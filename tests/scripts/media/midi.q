// The midi class from a script: setting "filename" reads the note events
// into three maps with shared keys (controller, program and text events
// take none); a missing file logs once and keeps the maps; save_as
// writes nothing.
INSTANCE midi song
END
song.filename = program.args[length(program.args) - 1]
INT k = 0
LOOP k < length(song.times)
  PRINTLN k, " ", song.times[k], " ", song.notes[k], " ", song.velocities[k]
  k += 1
END
song.filename = "no-such-file.mid"
PRINTLN length(song.notes), " ", song.notes[0]
PRINTLN song.save_as("copy.mid", 1.0), " ", io.file_exists("copy.mid")
