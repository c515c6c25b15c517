// 1,000 text_static_2d objects of 50 words each (DejaVu Sans at 10, boxes
// 240 wide, word-wrapped) in a 1280 x 720 window, free-running. Logs the
// glyphs one frame draws, then "mark static" and FRAMES frames of the page
// as it is, then "mark changing" and FRAMES frames in each of which CHANGED
// objects get a new text (laid out again at once and drawn anew), then
// "mark end", and quits.
//   quarix text_layout.q FRAMES CHANGED
INT frames_wanted = program.args[length(program.args) - 2]
INT changed_per_frame = program.args[length(program.args) - 1]
INT count = 1000
INT words_per_text = 50
STRING words[]
STRING list = "the of and to in is you that it he was for on are as with his they at be this have from or one had by word but not what all were we when your can said there use an each which she do how their if will up other about out many then them these so some her would make like him into time has look two more write go see number no way could people my than first water been call who oil its now find long down day did get come made may part"
words = split(list, " ")
INT word_count = length(words)

METHOD text_of(INT i, INT shift) RETURNS STRING
STRING made = ""
INT k = 0
LOOP k < words_per_text
IF k > 0
made += " "
END IF
made += words[(i * 7 + k * 13 + shift) % word_count]
k += 1
END
RETURN made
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
text_static_2d texts[]
INT glyphs = 0
METHOD make(INT i)
INSTANCE text_static_2d label
END
label.x = (i % 5) * 256
label.y = (i / 5) * 3.5
label.width = 240
label.height = 200
label.style = small
label.text = text_of(i, 0)
texts[i] = label
END
INT i = 0
LOOP i < count
make(i)
STRING shown = texts[i].text
glyphs += length(shown) - (words_per_text - 1)
i += 1
END
PRINTLN "glyphs ", glyphs

INT frame = 0
INT next = 0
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
LOOP c < changed_per_frame
texts[next].text = text_of(next, frame)
next = (next + 1) % count
c += 1
END
END IF
END
