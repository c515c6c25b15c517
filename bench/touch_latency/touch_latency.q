// The script end of the input latency benchmark: contact 0's (or the
// pointer's) x position says which frame it came in, printed as soon as
// the handler runs; a contact 999, or the pointer leaving, ends the run.
METHOD on_init()
window.width = 1000
window.height = 500
END
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
END
METHOD on_touch_move(INT x, INT y, INT w, INT h, INT id)
IF id == 0
PRINTLN "m ", x
END IF
END
METHOD on_touch_down(INT x, INT y, INT w, INT h, INT id)
IF id == 0
PRINTLN "m ", x
END IF
IF id == 999
system.quit()
END IF
END
METHOD on_mouse_move(INT x, INT y, INT b)
PRINTLN "p ", x
END
METHOD on_mouse_leave()
system.quit()
END
