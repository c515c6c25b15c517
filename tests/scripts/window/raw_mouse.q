// Each mouse on its own: with TUNING's "ignore_raw_mouse_events" true,
// presses, releases and wheel turns of the XTest pointer arrive at once
// with the device's bit (0x10000 for the first device) in the button word,
// and its motion, summed per pump turn, from the second report on.
METHOD on_init()
system.tuning.ignore_raw_mouse_events = 1
END
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
END
INT lastX = 0
METHOD on_raw_mouse_move(INT x, INT y, INT b, INT extra)
// Moves are summed per turn, so only where the pointer ends is certain.
IF x != lastX
lastX = x
IF x == 14
PRINTLN "moved ", x, " ", y, " ", b, " ", extra
END IF
END IF
END
METHOD on_raw_mouse_down(INT x, INT y, INT b, INT extra)
PRINTLN "down ", x, " ", y, " ", b, " ", extra
END
METHOD on_raw_mouse_up(INT x, INT y, INT b, INT extra)
PRINTLN "up ", x, " ", y, " ", b, " ", extra
END
METHOD on_raw_mouse_wheel(INT x, INT y, INT b, INT extra, INT delta)
PRINTLN "wheel ", x, " ", y, " ", b, " ", extra, " ", delta
IF delta > 0
system.quit()
END IF
END
