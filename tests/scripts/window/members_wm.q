// WINDOW shapes the window before it exists and changes it afterwards;
// the window manager (openbox) shows what the X window became.
METHOD on_init()
window.title = "Kiosk Ü"
window.width = 640
window.height = 480
window.x = 30
window.y = 40
END
METHOD on_load()
PRINTLN "ready ", window.width, "x", window.height, " state ", window.state, " ", window.title
END
METHOD on_resize()
PRINTLN "resize ", window.width, " ", window.height, " state ", window.state
END
METHOD on_maximize()
PRINTLN "maximize"
END
METHOD on_minimize()
PRINTLN "minimize state ", window.state
system.quit()
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 115
window.move(30, 40, 320, 240)
window.title = "second"
END IF
IF key == 109
window.maximize()
END IF
IF key == 114
window.restore()
END IF
IF key == 110
window.minimize()
END IF
END
