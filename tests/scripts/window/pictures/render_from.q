// A texture_2d drawn into by render_from and read back with get_color (rows
// count from the bottom): a group whose picture child sits at (10, 5) inside
// it is drawn at the texture's origin, not at the group's (50, 50); the page
// is rounded up to powers of two and the content keeps its own corner; a
// saved copy has the content's size; a new size gets a new page; the whole
// layer drawn without a source keeps every placement; a layer object draws
// the program it runs. The window's own frame afterwards is probed by the
// input.
METHOD on_init()
window.width = 200
window.height = 100
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
INSTANCE group panel
  INSTANCE image picture
  END
END
panel.x = 50
panel.y = 50
panel.picture.x = 10
panel.picture.y = 5
panel.picture.filename = "quadrants.png"
INSTANCE texture_2d target
END
PRINTLN "no size: ", target.render_from(panel, 0, 0, 0, 0)
target.width = 100
target.height = 60
PRINTLN "panel: ", target.render_from(panel, 0, 0, 0, 0), " ", target.width, "x", target.height
// Picture rows 5..24 of 60: its top half (red, green) is at rows 45..54.
PRINTLN "red ", target.get_color(15, 50), " green ", target.get_color(45, 50), " blue ", target.get_color(15, 40), " white ", target.get_color(45, 40)
PRINTLN "beside ", target.get_color(80, 50), " above ", target.get_color(15, 57)
PRINTLN "page edge: ", target.get_color(127, 63), " ", target.get_color(128, 0)
PRINTLN "again: ", target.render_from(panel, 1, 2, 3, 4), " red ", target.get_color(15, 50)
PRINTLN "save: ", target.save_as("rendered.png", 1.0)
INSTANCE texture_2d copy
END
copy.filename = "rendered.png"
PRINTLN "copy: ", copy.width, "x", copy.height, " red ", copy.get_color(15, 50), " beside ", copy.get_color(80, 50)
PRINTLN "deleted: ", io.file_delete("rendered.png")
target.width = 40
target.height = 20
PRINTLN "smaller: ", target.render_from(panel, 0, 0, 0, 0), " ", target.get_color(63, 31), " ", target.get_color(64, 0)
INSTANCE texture_2d whole
END
whole.width = 200
whole.height = 100
// The picture at (60, 55) of the window: rows 75..94 from the bottom are
// its top half.
PRINTLN "layer: ", whole.render_from(0, 0, 0, 0), " red ", whole.get_color(65, 40), " white ", whole.get_color(95, 30), " at the panel's own corner ", whole.get_color(15, 50)
INSTANCE layer inner
END
inner.filename = "render_from_inner.q"
INSTANCE texture_2d contained
END
contained.width = 64
contained.height = 32
PRINTLN "contained layer: ", contained.render_from(inner, 0, 0, 0, 0), " red ", contained.get_color(22, 25), " blue ", contained.get_color(22, 15)
INSTANCE layer never_loaded
END
PRINTLN "layer running nothing: ", contained.render_from(never_loaded, 0, 0, 0, 0)
INSTANCE texture_2d stays_empty
END
stays_empty.filename = "quadrants.png"
stays_empty.filename = ""
// The size stays when the page goes: a render makes a new page.
PRINTLN "released: ", stays_empty.render_from(panel, 0, 0, 0, 0), " ", stays_empty.get_color(0, 0)
// A picture's page had mipmaps; the page drawn into has none.
INSTANCE texture_2d was_loaded
END
was_loaded.filename = "quadrants.png"
PRINTLN "mipmaps loaded: ", was_loaded.has_mipmaps, " drawn into: ", was_loaded.render_from(panel, 0, 0, 0, 0), " ", was_loaded.has_mipmaps, " red ", was_loaded.get_color(15, 10)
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
