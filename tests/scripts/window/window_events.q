// Window-level events under a window manager: activation, the frame going
// and coming back while the client area keeps its size, and the close
// button asking the scripts to quit.
METHOD on_load()
PRINTLN "ready"
END
METHOD on_activate()
PRINTLN "activate"
END
METHOD on_resize()
PRINTLN "resize ", window.width, " ", window.height
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 100
window.decorations = 0
PRINTLN "no frame"
END IF
IF key == 102
window.decorations = 16001
PRINTLN "frame"
END IF
END
METHOD on_quit()
PRINTLN "quit asked, size ", window.width, " ", window.height
END
