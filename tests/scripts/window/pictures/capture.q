// Screen capture: the engine's own window found by its title, a rectangle
// of it inside the drawn picture's red quarter, and the desktop; a window
// nobody has, an empty rectangle and the deprecated name answer false.
METHOD on_init()
window.width = 200
window.height = 100
window.title = "capture case"
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
INSTANCE image plain
END
plain.x = 20
plain.y = 30
plain.filename = "quadrants.png"
INSTANCE image_source shot
END
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "window: ", shot.from_hwnd("", "capture case"), " ", shot.width, "x", shot.height
PRINTLN "red quarter: ", shot.from_hwnd("", "capture case", 22, 32, 2, 2), " ", shot.width, "x", shot.height, " sum ", shot.sum()
PRINTLN "white quarter: ", shot.from_hwnd("", "capture case", 42, 42, 2, 2), " sum ", shot.sum()
PRINTLN "background: ", shot.from_hwnd("", "capture case", 150, 80, 2, 2), " sum ", shot.sum()
PRINTLN "nobody: ", shot.from_hwnd("", "no such window"), " ", shot.width, "x", shot.height, " ", shot.sum()
PRINTLN "empty rectangle: ", shot.from_desktop(0, 0, 0, 10)
PRINTLN "old name: ", shot.from_native_window("", "capture case"), " ", shot.width, "x", shot.height
PRINTLN "desktop: ", shot.from_desktop(), " ", shot.width > 0, " ", shot.height > 0
system.quit()
END IF
END
