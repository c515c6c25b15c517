// text_editable_2d driven by its commands, without a window: typing into
// an empty field, markup characters stored escaped and deleted whole,
// entities deleted and replaced whole, moving and selecting, the clipboard
// (cut, copy, paste, line feeds dropped on one line), characters refused,
// scrolling an overflowing text, the commands that do nothing, the panel
// members, and commands on a field without a style.
INSTANCE style plain
.font_size = 20
END

INSTANCE text_editable_2d field
.width = 300
.height = 100
.style = plain
END

METHOD show(STRING what)
PRINTLN what, ": [", field.text, "] cursor ", field.cursor_offset, " selection ", field.selection_offset
END

PRINTLN "new: ", field.insert_mode, " ", field.cursor_offset, " ", field.selection_offset, " ", field.cursor_pos.x, " ", field.tip_visible, " ", field.tip_default_mode, " ", field.tip_width, " ", field.tip_x
field.insert_right(97)
field.insert_right(98)
show("typed ab")
field.insert_right(60)
show("typed <")
field.delete_left()
show("deleted it")
field.insert_right(233)
show("typed é")
field.insert_right(9)
field.insert_right(7)
show("tab and bell refused")
field.cursor_left()
field.cursor_left()
show("two left")
field.insert_right(92)
show("typed a backslash")
field.cursor_to_start_of_line()
show("start of line")
field.cursor_to_end_of_line()
show("end of line")

// A cursor above the text hits none of it: typing appends, and the cursor
// follows what it typed.
field.text = "end"
field.cursor_pos.y = -10
field.insert_right(33)
show("typed ! above the text")

// Entities and escapes go whole.
field.text = "x&amp;y&lt;z"
field.cursor_pos = field.cursor_pos
field.cursor_to_start_of_text()
field.cursor_right()
show("before &amp;")
field.delete_right()
show("deleted &amp;")
field.cursor_right()
field.set_replace_mode()
field.insert_right(35)
show("typed # over &lt;")
field.set_insert_mode()

// Selecting, then the clipboard.
field.text = "one two"
field.cursor_to_start_of_text()
field.select_right()
field.select_right()
field.select_right()
show("selected one")
to_clipboard("kept")
field.cut()
show("cut")
PRINTLN "clipboard after cut: ", from_clipboard()
field.text = "a\\<b"
field.cursor_to_start_of_text()
field.cursor_right()
field.select_right()
show("selected \\<")
field.copy()
PRINTLN "copied: ", from_clipboard()
field.cursor_to_end_of_text()
field.paste()
show("pasted")
field.select_left()
field.select_left()
field.select_none()
show("select none")

// One line: line feeds are neither typed nor pasted.
INSTANCE text_editable_2d line
.width = 300
.height = 30
.multiline = 0
.style = plain
END
line.insert_right(10)
line.insert_right(120)
to_clipboard("a\nb")
line.paste()
PRINTLN "one line: [", line.text, "] ", line.cursor_offset
line.cursor_down()
line.cursor_up()
PRINTLN "up and down do nothing: ", line.cursor_offset

// An overflowing text scrolls.
INSTANCE text_editable_2d lines
.width = 300
.height = 60
.style = plain
.text = "one\ntwo\nthree\nfour\nfive"
END
PRINTLN "lines: ", lines.line_count, " first ", lines.first_visible_line
lines.cursor_down()
lines.cursor_down()
PRINTLN "down to the last shown line: ", lines.cursor_offset, " first ", lines.first_visible_line
lines.cursor_down()
PRINTLN "down past it scrolls: ", lines.cursor_offset, " first ", lines.first_visible_line
lines.cursor_to_end_of_text()
PRINTLN "end of text: ", lines.cursor_offset, " first ", lines.first_visible_line
lines.cursor_to_start_of_text()
PRINTLN "start of text: ", lines.cursor_offset, " first ", lines.first_visible_line
lines.cursor_pos = lines.cursor_pos
lines.goto_line()
lines.goto()
lines.select_word()
lines.delete_line()
lines.insert_left(65)
lines.insert_line()
lines.cursor_right_extend()
PRINTLN "no-ops: [", lines.text, "] ", lines.cursor_offset, " ", lines.selection_offset
lines.poke_key(65)

// Panel members are kept.
lines.tip_visible = 1
lines.tip_default_mode = 2
lines.tip_x = 10
lines.tip_height = 5
PRINTLN "panel: ", lines.tip_visible, " ", lines.tip_default_mode, " ", lines.tip_position.x, " ", lines.tip_size.y

// Without a style, commands do nothing.
INSTANCE text_editable_2d bare
.width = 100
.height = 100
END
bare.insert_right(65)
bare.cursor_right()
bare.paste()
bare.delete_left()
PRINTLN "no style: [", bare.text, "] ", bare.cursor_offset
