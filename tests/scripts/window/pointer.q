// The pointer as scripts hear it: entering, moving, a rest (dwell),
// presses with their click and double click, the wheels and leaving; each
// handler prints the logical point and the button bits it receives.
METHOD on_load()
PRINTLN "ready"
END
METHOD on_mouse_enter(INT x, INT y, INT b)
PRINTLN "enter ", x, " ", y, " ", b
END
METHOD on_mouse_move(INT x, INT y, INT b)
PRINTLN "move ", x, " ", y, " ", b
END
METHOD on_mouse_dwell(INT x, INT y, INT b)
PRINTLN "dwell ", x, " ", y, " ", b
END
METHOD on_mouse_down(INT x, INT y, INT b)
PRINTLN "down ", x, " ", y, " ", b
END
METHOD on_mouse_click(INT x, INT y, INT b)
PRINTLN "click ", x, " ", y, " ", b
END
METHOD on_mouse_double_click(INT x, INT y, INT b)
PRINTLN "double ", x, " ", y, " ", b
END
METHOD on_mouse_up(INT x, INT y, INT b)
PRINTLN "up ", x, " ", y, " ", b
END
METHOD on_mouse_wheel(INT x, INT y, INT b, INT delta)
PRINTLN "wheel ", x, " ", y, " ", b, " ", delta
END
METHOD on_mouse_hwheel(INT x, INT y, INT b, INT delta)
PRINTLN "hwheel ", x, " ", y, " ", b, " ", delta
END
METHOD on_mouse_leave()
PRINTLN "leave"
system.quit()
END
