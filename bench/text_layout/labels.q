// 2,000 labels of 20 characters each (text_static_2d, DejaVu Sans at 10,
// 10 columns of 200) in a 1280 x 720 window, free-running. Logs the glyphs
// one frame draws, then "mark static" and FRAMES frames of the labels as
// they are, then "mark changing" and FRAMES frames in each of which every
// label gets a new text (laid out again at once), then "mark end", and quits.
//   quarix labels.q FRAMES
INT frames_wanted = program.args[length(program.args) - 1]
INT count = 2000
INT characters = 20
STRING letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
INT starts = length(letters) - characters + 1

METHOD text_of(INT i, INT shift) RETURNS STRING
RETURN mid(letters, (i * 7 + shift) % starts, characters)
END

METHOD on_init()
window.width = 1280
window.height = 720
system.target_fps = 0
system.background_fps = 0
END

INSTANCE style small
.font_size = 10
.font_color = 0xFFFFFFFF
END
text_static_2d labels[]
METHOD make(INT i)
INSTANCE text_static_2d label
END
label.x = (i % 10) * 128
label.y = (i / 10) * 3.5
label.width = 128
label.height = 20
label.style = small
label.text = text_of(i, 0)
labels[i] = label
END
INT i = 0
LOOP i < count
make(i)
i += 1
END
PRINTLN "glyphs ", count * characters

INT frame = 0
METHOD on_tick()
frame += 1
// The first frames render the glyphs and upload the atlas pages.
IF frame == 10
PRINTLN "mark static"
ELSEIF frame == 10 + frames_wanted
PRINTLN "mark changing"
ELSEIF frame == 10 + 2 * frames_wanted
PRINTLN "mark end"
system.quit()
END IF
IF frame > 10 + frames_wanted
INT c = 0
LOOP c < count
labels[c].text = text_of(c, frame)
c += 1
END
END IF
END
