// Tints reach the screen channel by channel as 0xRRGGBBAA, and WINDOW's
// colour clears every frame and every render into a texture, whether it
// was set before the window opened or after. The colours' four bytes
// differ, so a swapped byte order shows.
METHOD on_init()
window.width = 240
window.height = 160
window.color = 0x000000FF
END
INSTANCE image sample
END
sample.filename = "white8.png"
sample.width = 100
sample.height = 100
INSTANCE texture_2d target
END
target.width = 160
target.height = 128
// Rows of get_color count from the bottom: (50, 50) lies inside the
// picture, (120, 120) beside it.
METHOD probe(STRING name, INT tint)
sample.tint = tint
target.render_from(sample, 0, 0, 0, 0)
PRINTLN name, ": inside ", target.get_color(50, 50), " beside ", target.get_color(120, 120)
END
probe("green", 0x00FF00FF)
probe("mixed", 0x80FF40FF)
probe("orange", 0xFF8000FF)
probe("blue", 0x0000FFFF)
probe("white", 0xFFFFFFFF)
window.color = 0x204060FF
probe("mixed on the new colour", 0x80FF40FF)
sample.visible = 0
// In the window: the same tints side by side, and half-transparent white
// over a black square.
METHOD square(image picture, INT x, INT tint)
picture.filename = "white8.png"
picture.x = x
picture.y = 10
picture.width = 30
picture.height = 30
picture.tint = tint
END
INSTANCE image green
END
INSTANCE image mixed
END
INSTANCE image orange
END
INSTANCE image black
END
INSTANCE image half_white
END
square(green, 10, 0x00FF00FF)
square(mixed, 50, 0x80FF40FF)
square(orange, 90, 0xFF8000FF)
square(black, 130, 0x000000FF)
square(half_white, 130, 0xFFFFFF80)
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
