// A contained layer is one more root layer: it is drawn and laid out by the
// main loop, its objects receive clicks, and the owner's "hit" lists them
// through the contained layer's own hit test.
DEFINE visobj_2d Pad
METHOD on_mouse_click(INT x, INT y, INT b)
PRINTLN "owner click ", .nameof(), " at ", x, " ", y
system.quit()
END
END
INSTANCE Pad pad
END
pad.x = 300
pad.y = 20
pad.width = 50
pad.height = 50
INSTANCE layer inner
END
inner.play()
// The contained program sits beside this script.
STRING here = program.args[length(program.args) - 1]
inner.filename = left(here, length(here) - 2) + "_contained.qs"
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "hits under the knob: ", inner.hit(60, 60).length(), ", beside it: ", inner.hit(200, 200).length()
PRINTLN "ready"
END IF
END
