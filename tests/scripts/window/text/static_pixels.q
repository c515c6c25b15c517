// Static text on screen: full blocks (U+2588, ink all over their box) in
// the base style's colour and in a span's, a right-aligned line ending at
// its box's right edge, the clear colour around them, and the same after
// the window grows.
METHOD on_init()
window.width = 240
window.height = 120
window.top_color = 0x204060FF
window.bottom_color = 0x204060FF
END
INSTANCE style block
.font_size = 48
.font_color = 0x80FF40FF
END
INSTANCE style green
.font_color = 0x00FF00FF
END
INSTANCE style right
.align = style.align_right
END
INSTANCE text_static_2d left_text
.x = 10
.y = 10
.width = 220
.height = 50
.style = block
.text = "█<green>█</green>"
END
INSTANCE text_static_2d right_text
.x = 10
.y = 60
.width = 220
.height = 50
.style = block
.text = "<right>█</right>"
END
PRINTLN "left: ", left_text.line_count, " line, ", left_text.native_width
PRINTLN "right: ", right_text.native_width
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "drawn"
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 32
window.width = 320
END IF
IF key == 27
system.quit()
END IF
END
METHOD on_resize()
PRINTLN "resized to ", window.width
END
