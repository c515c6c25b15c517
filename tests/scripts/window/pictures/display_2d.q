// A display_2d shows an image buffer's output through an atlas slot and
// uploads it again when the buffer changes: first the picture, then its
// inverse once the window is clicked; a display without a buffer draws
// nothing.
METHOD on_init()
window.width = 200
window.height = 100
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
INSTANCE image_source source
END
INSTANCE display_2d shown
END
INSTANCE display_2d empty
END
source.filename = "quadrants.png"
shown.x = 20
shown.y = 30
shown.image_in = source
empty.x = 100
empty.y = 30
empty.width = 40
empty.height = 20
INT frames = 0
INT inverted_at = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "first: ", shown.width, "x", shown.height
END IF
IF inverted_at > 0 AND frames == inverted_at + 3
PRINTLN "second"
END IF
END
METHOD on_mouse_click(INT x, INT y, INT b)
IF inverted_at == 0
source.invert()
inverted_at = frames
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
