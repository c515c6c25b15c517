// Large pictures go up to their pages in pieces over several frames and
// post on_load with the first frame that draws them. Then every quadrant
// shows in its place and colour: a 2048 x 2048 picture drawn at an eighth
// of its size (from its smaller levels), a 16-bit one without mipmaps, one
// on a shared page with its border and levels, and one loaded at once. A
// 1024 x 672 picture fits a texture of its own and logs no size warning;
// the larger ones do.
INT loaded = 0
DEFINE image Announced
PROPERTY INT loads = 0
METHOD on_load()
.loads += 1
loaded += 1
END
END
METHOD on_init()
window.width = 320
window.height = 240
window.top_color = 0x102030FF
window.bottom_color = 0x102030FF
END
METHOD place(Announced picture, INT x, INT y, INT width, INT height)
picture.x = x
picture.y = y
picture.width = width
picture.height = height
END
METHOD report(Announced picture)
PRINTLN picture.nameof(), ": native ", picture.native_width, "x", picture.native_height, " state ", picture.state, " loads ", picture.loads
END
INSTANCE Announced large
END
INSTANCE Announced deep
END
INSTANCE Announced shared
END
INSTANCE Announced wide
END
place(large, 10, 10, 128, 128)
place(deep, 150, 10, 110, 70)
place(shared, 150, 90, 150, 100)
place(wide, 10, 150, 128, 84)
large.async_loading = 1
large.filename = "large_quadrants.png"
deep.async_loading = 1
deep.has_mipmaps = 0
deep.filename = "deep_quadrants.png"
shared.async_loading = 1
shared.filename = "shared_quadrants.png"
wide.filename = "wide_quadrants.png"
PRINTLN "wide at once: ", wide.native_width, "x", wide.native_height, " state ", wide.state
INT reported = 0
METHOD on_tick()
IF loaded == 4 AND reported == 0
reported = 1
report(large)
report(deep)
report(shared)
report(wide)
PRINTLN "all loaded"
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
