// Input methods and the fields' host windows: the field with its layer's
// focus holds the keyboard focus in a 1 x 1 child window of its own, just
// below its box (or at tip_position), where the X input method composes a
// dead key and a letter into one character that reaches the script as an
// on_key_press; with no field focused the window takes the keys again.
METHOD on_init()
window.width = 240
window.height = 160
END
INSTANCE style plain
.font_size = 20
END
INSTANCE text_editable_2d field
.x = 20
.y = 30
.width = 200
.height = 40
.style = plain
END
INSTANCE text_editable_2d other
.x = 20
.y = 100
.width = 200
.height = 40
.style = plain
.tip_x = 10
END

METHOD on_key_press(INT character, INT modifiers)
PRINTLN "press ", character
IF character >= 32
field.insert_right(character)
END IF
END

METHOD on_key_down(INT key, INT modifiers)
IF key == 13
PRINTLN "[", field.text, "] [", other.text, "]"
ELSEIF key == 9
other.grab_focus()
PRINTLN "other focused"
ELSEIF key == 8
clear_focus()
PRINTLN "no focus"
ELSEIF key == 27
system.quit()
END IF
END

INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
field.grab_focus()
END IF
IF frames == 10
PRINTLN "ready"
END IF
END
