// Decorations and z-order become window-manager states: no taskbar entry
// from the start, and always on top after to_frontmost.
METHOD on_init()
window.decorations = 16001 + window.decoration_no_taskbar
END
METHOD on_load()
PRINTLN "ready"
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 116
window.to_frontmost()
PRINTLN "frontmost"
END IF
IF key == 113
system.quit()
END IF
END
