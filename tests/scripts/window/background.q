// The window's background colours: WINDOW's top and bottom colours are drawn
// as a vertical gradient behind everything, every frame.
METHOD on_init()
window.width = 200
window.height = 100
window.top_color = 0xFF0000FF
window.bottom_color = 0x0000FFFF
END
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "ready"
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
