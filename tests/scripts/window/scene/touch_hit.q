// Touch downs and lifts from a TUIO tracker go through the same hit test as
// the pointer: the topmost object with the handler hears them in its own
// units (a scaled object halves them), an object with hit_detection_mode 0
// lets them through, a hidden one is passed over; the layer hears every one.
METHOD on_init()
window.width = 400
window.height = 300
END
DEFINE visobj_2d Pad
METHOD on_touch_down(INT x, INT y, INT w, INT h, INT id)
PRINTLN "down ", .nameof(), " ", x, " ", y, " id ", id
END
METHOD on_touch_up(INT x, INT y, INT w, INT h, INT id)
PRINTLN "up ", .nameof(), " ", x, " ", y, " id ", id
END
END
INSTANCE Pad under
END
INSTANCE Pad over
END
INSTANCE Pad glass
END
INSTANCE Pad hidden
END
under.x = 20
under.y = 20
under.width = 200
under.height = 200
over.x = 100
over.y = 100
over.width = 50
over.height = 50
over.scale_width = 2
over.scale_height = 2
glass.x = 30
glass.y = 20
glass.width = 40
glass.height = 40
glass.hit_detection_mode = 0
hidden.x = 300
hidden.y = 20
hidden.width = 80
hidden.height = 80
hidden.visible = 0
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
END
METHOD on_touch_down(INT x, INT y, INT w, INT h, INT id)
PRINTLN "layer down ", x, " ", y, " id ", id
END
METHOD on_touch_up(INT x, INT y, INT w, INT h, INT id)
PRINTLN "layer up ", x, " ", y, " id ", id
IF id == 4
system.quit()
END IF
END
