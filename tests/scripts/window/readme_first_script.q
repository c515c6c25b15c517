// A greeting that follows the pointer; a click tints the window, Escape quits.
METHOD on_init()
window.title = "My first Quarix app"
window.color = 0x203060FF
END
INSTANCE style big
.font_size = 32
.font_color = 0xFFFFFFFF
END
INSTANCE text_static_2d greeting
.width = 300
.height = 50
.style = big
.text = "Hello, Quarix"
END
METHOD on_mouse_move(INT x, INT y, INT buttons)
greeting.x = x
greeting.y = y
END
METHOD on_mouse_click(INT x, INT y, INT buttons)
window.color = 0x602030FF
END
METHOD on_key_down(INT code, INT modifiers)
IF code == key.escape
system.quit()
END IF
END
