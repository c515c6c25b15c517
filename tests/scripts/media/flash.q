// The Flash classes where no Flash player is installed: each class says so
// once, at its first object; the members tell scripts there is no player;
// loading keeps the file name and starts nothing; the methods do nothing
// and answer 0 or null, and "state" stays as it was.
INSTANCE flash movie
END
INSTANCE flash second
END
INSTANCE native_flash embedded
END
INSTANCE native_flash another
END
PRINTLN "flash: ", movie.is_flash_installed, " [", movie.installed_flash_version, "] ", movie.is_transparent_available, " ", movie.state, " ", movie.volume
PRINTLN "native_flash: ", embedded.is_flash_installed, " [", embedded.installed_flash_version, "] ", embedded.is_transparent_available, " ", embedded.state, " ", embedded.volume, " ", embedded.cursor
PRINTLN "constants: ", flash.playing, " ", flash.stopped, " ", native_flash.playing, " ", native_flash.stopped
PRINTLN "decorations: ", embedded.decorations

METHOD exercise(flash f)
  f.filename = "intro.swf"
  f.play()
  f.seek(12)
  f.set_var("name", "value")
  f.put_vars("a=1&b=2")
  f.mouse_down(5, 6, 1)
  f.mouse_move(7, 8, 0)
  f.mouse_up(5, 6, 1)
  f.volume = 0.5
  PRINTLN "flash after load: ", f.filename, " ", f.state, " ", f.length(), " ", f.tell(), " [", f.call_actionscript("<invoke name=\"f\"/>"), "] ", f.volume
  f.stop()
  f.rewind()
  f.filename = ""
  PRINTLN "flash emptied: [", f.filename, "] ", f.state, " ", f.native.x, " ", f.native.y
END

METHOD exercise_native(native_flash f)
  f.filename = "clip.FLV"
  f.play()
  f.seek(3)
  f.cursor = 0
  f.decorations = 2
  PRINTLN "native after load: ", f.filename, " ", f.state, " ", f.length(), " ", f.tell(), " [", f.call_actionscript("<invoke name=\"g\"/>"), "] ", f.cursor, " ", f.decorations
  f.stop()
  PRINTLN "native stopped: ", f.state
END

exercise(movie)
exercise_native(embedded)
