// Fullscreen without a window manager: nobody honours the state, so the
// window covers the display at (0, 0) without decorations by itself.
METHOD on_init()
system.fullscreen = 1
window.title = "full"
END
INT shown = 0
METHOD on_resize()
IF window.width == 1280 && shown == 0
shown = 1
PRINTLN "resize ", window.width, " ", window.height
END IF
END
METHOD on_key_down(INT key, INT modifiers)
system.quit()
END
