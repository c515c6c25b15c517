// With TUNING's "ignore_raw_mouse_events" false (its default) no raw
// mouse event reaches a script, while the pointer's own events still do.
METHOD on_load()
PRINTLN "ready ", system.tuning.ignore_raw_mouse_events
END
METHOD on_raw_mouse_move(INT x, INT y, INT b, INT extra)
PRINTLN "raw move"
END
METHOD on_raw_mouse_down(INT x, INT y, INT b, INT extra)
PRINTLN "raw down"
END
METHOD on_raw_mouse_wheel(INT x, INT y, INT b, INT extra, INT delta)
PRINTLN "raw wheel"
END
METHOD on_mouse_up(INT x, INT y, INT b)
PRINTLN "up ", x, " ", y
system.quit()
END
