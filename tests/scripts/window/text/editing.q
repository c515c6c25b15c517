// An editable field driven by keys through XTest, as a script wires it:
// typed characters inserted, the arrows moving the cursor (with shift
// selecting), Home and End, backspace and delete, and the clipboard keys
// copying, cutting and pasting through the X clipboard; the selection is
// highlighted on screen.
METHOD on_init()
window.width = 320
window.height = 80
window.top_color = 0x204060FF
window.bottom_color = 0x204060FF
END
INSTANCE style plain
.font_size = 24
.font_color = 0x80FF40FF
END
INSTANCE text_editable_2d field
.x = 10
.y = 10
.width = 300
.height = 40
.style = plain
END
field.grab_focus()

CONSTANT INT SHIFT = 8
CONSTANT INT CTRL = 32

METHOD on_key_press(INT character, INT modifiers)
IF character >= 32 && (modifiers & CTRL) == 0
field.insert_right(character)
END IF
END

METHOD on_key_down(INT key, INT modifiers)
BOOL selecting = (modifiers & SHIFT) != 0
IF key == 276
IF selecting
field.select_left()
ELSE
field.cursor_left()
END IF
ELSEIF key == 275
IF selecting
field.select_right()
ELSE
field.cursor_right()
END IF
ELSEIF key == 278
IF selecting
field.select_to_start_of_line()
ELSE
field.cursor_to_start_of_line()
END IF
ELSEIF key == 279
field.cursor_to_end_of_line()
ELSEIF key == 8
field.delete_left()
ELSEIF key == 127
field.delete_right()
ELSEIF key == 99 && (modifiers & CTRL) != 0
field.copy()
ELSEIF key == 120 && (modifiers & CTRL) != 0
field.cut()
ELSEIF key == 118 && (modifiers & CTRL) != 0
field.paste()
ELSEIF key == 13
PRINTLN "[", field.text, "] cursor ", field.cursor_offset, " selection ", field.selection_offset
ELSEIF key == 27
system.quit()
END IF
END

INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "ready"
END IF
END
