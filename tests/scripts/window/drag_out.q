// A script drags a text out of the window: pressed over the window, the
// drag starts; released over another program's window that takes drops,
// that window receives the text as UTF-8 and the script hears
// "on_drag_complete".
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
METHOD on_mouse_down(INT x, INT y, INT b)
PRINTLN "drag ", drag_text("café au lait")
END
METHOD on_drag_complete(INT x, INT y, INT b)
PRINTLN "drag complete ", b
system.quit()
END
