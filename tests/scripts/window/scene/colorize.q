// An effect_colorize shown by a display_2d: the source's quadrants in false
// colour beside the source itself, and again after the source changes.
METHOD on_init()
window.width = 200
window.height = 100
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
INSTANCE image_source source
END
INSTANCE effect_colorize colors
END
INSTANCE display_2d plain
END
INSTANCE display_2d colored
END
source.filename = "quadrants_rgb.png"
colors.image_in = source
plain.x = 20
plain.y = 30
plain.image_in = source
colored.x = 100
colored.y = 30
colored.image_in = colors
INT frames = 0
INT inverted_at = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "first: ", colored.width, "x", colored.height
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
