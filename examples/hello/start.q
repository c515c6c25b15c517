// The bundled example: a small windowed application. It opens a window,
// keeps a moving marquee in the title bar and a frame counter in the log,
// glides its background colours (drawn as a gradient behind everything),
// answers the pointer and quits on Escape.
INT frames = 0
INT clicks = 0
INT paused = 0
STRING banner = "  Hello from Quarix  ~  click anywhere, space pauses, Escape quits  ~"

METHOD on_init()
window.title = "Hello from Quarix"
window.width = 640
window.height = 360
window.top_color = 0x203060FF
window.bottom_color = 0x000000FF
END

METHOD on_load()
PRINTLN "window open, ", window.width, " by ", window.height
END

// The marquee moves one letter every 6 frames (10 a second at 60 fps).
METHOD on_tick()
IF paused == 1
RETURN
END IF
frames += 1
INT shift = (frames / 6) % length(banner)
window.title = mid(banner, shift) + left(banner, shift)
IF frames % 60 == 0
PRINTLN "frame ", frames
END IF
END

METHOD on_mouse_click(INT x, INT y, INT buttons)
clicks += 1
PRINTLN "click ", clicks, " at ", x, ", ", y
window.top_color = 0x602030FF
window.top_color = 0x203060FF IN 1000 TWEEN uniform
END

// The parameter is not named key: that name would hide the class key,
// whose constants (key.space, key.escape, ...) name the keys.
METHOD on_key_down(INT code, INT modifiers)
IF code == key.space
paused = 1 - paused
PRINTLN "paused ", paused
END IF
IF code == key.escape
PRINTLN "goodbye after ", frames, " frames and ", clicks, " clicks"
system.quit()
END IF
END

println("Hello from Quarix!")
