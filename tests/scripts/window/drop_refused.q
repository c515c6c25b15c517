// A drag from another program over the window: with no script choosing a
// format every offered one is refused (logged once per choice, the list
// starting with a comma), the source is told so, and no drag or drop
// event reaches the scripts.
METHOD on_init()
window.width = 200
window.height = 100
END
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
END
METHOD on_drag_enter(INT x, INT y, INT b)
PRINTLN "drag enter"
END
METHOD on_drop(INT x, INT y, STRING format, STRING text)
PRINTLN "drop"
END
METHOD on_key_down(INT code, INT modifiers)
system.quit()
END
