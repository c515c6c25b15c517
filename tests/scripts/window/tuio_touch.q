// Touch from a TUIO tracker on UDP port 3333: positions are the normalised
// coordinates times the client size, session ids arrive whole (300 is not
// 44), a lift reports the last position, and a malformed datagram is
// dropped with a log line.
METHOD on_init()
window.width = 200
window.height = 100
END
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready ", _touch_tuio, " ", _touch_none
END IF
END
METHOD on_touch_down(INT x, INT y, INT w, INT h, INT id)
PRINTLN "down ", x, " ", y, " ", w, " ", h, " ", id
END
METHOD on_touch_move(INT x, INT y, INT w, INT h, INT id)
PRINTLN "move ", x, " ", y, " ", w, " ", h, " ", id
END
METHOD on_touch_up(INT x, INT y, INT w, INT h, INT id)
PRINTLN "up ", x, " ", y, " ", w, " ", h, " ", id
IF id == 300
system.quit()
END IF
END
