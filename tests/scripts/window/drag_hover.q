// A drag from another program passing over two pads: the first point only
// tells the layer; later points enter the topmost pad with an enter
// handler, move it, and leave the pad the drag has left; the drag leaving
// the window leaves the pad still entered, then the layer.
DEFINE visobj_2d Pad
METHOD on_drag_enter(INT x, INT y, INT b)
PRINTLN "enter ", .nameof()
END
METHOD on_drag_move(INT x, INT y, INT b)
PRINTLN "move ", .nameof(), " ", x, " ", y
END
METHOD on_drag_leave()
PRINTLN "leave ", .nameof()
END
END
INSTANCE Pad left
END
INSTANCE Pad right
END
left.x = 0
left.y = 0
left.width = 100
left.height = 100
right.x = 150
right.y = 0
right.width = 100
right.height = 100
METHOD on_init()
window.width = 300
window.height = 200
END
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
END
METHOD drop_format_supported(STRING format, STRING text) RETURNS INT
RETURN 1
END
METHOD on_drag_enter(INT x, INT y, INT b)
PRINTLN "layer enter ", x, " ", y, " ", b
END
METHOD on_drag_move(INT x, INT y, INT b)
PRINTLN "layer move ", x, " ", y, " ", b
END
METHOD on_drag_leave()
PRINTLN "layer leave"
system.quit()
END
