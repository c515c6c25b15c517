// Pictures that cannot be loaded on the loader thread: each failure is
// logged once with the file's name, though the object is drawn (and finds
// no picture) every frame, and two objects showing one file share a line.
INSTANCE image broken
END
INSTANCE image missing
END
INSTANCE image missing_again
END
broken.async = 1
broken.filename = "not_a_picture.png"
missing.async = 1
missing.filename = "no_such_picture.png"
missing_again.async = 1
missing_again.filename = "no_such_picture.png"
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 20
PRINTLN "after 20 frames: native ", broken.native_width, " ", missing.native_width, " ", missing_again.native_width
system.quit()
END IF
END
