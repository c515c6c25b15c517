// A document of 20,000 characters of words in paragraphs of 100 words (one
// text_static_2d, DejaVu Sans at 12, word-wrapped in a box 1260 wide and
// the window's height) in a 1280 x 720 window, free-running. Logs the
// glyphs of the document, then "mark static" and FRAMES frames of its top,
// then "mark changing" and FRAMES frames in each of which it scrolls down a
// line (first_visible_line, from the top again past the last screenful),
// then "mark end", and quits.
//   quarix document.q FRAMES
INT frames_wanted = program.args[length(program.args) - 1]
INT size = 20000
STRING words[]
STRING list = "the of and to in is you that it he was for on are as with his they at be this have from or one had by word but not what all were we when your can said there use an each which she do how their if will up other about out many then them these so some her would make like him into time has look two more write go see number no way could people my than first water been call who oil its now find long down day did get come made may part"
words = split(list, " ")
INT word_count = length(words)

STRING made = ""
INT k = 0
LOOP length(made) < size
IF k > 0
IF k % 100 == 0
made += "\n"
ELSE
made += " "
END IF
END IF
made += words[(k * 13) % word_count]
k += 1
END
made = mid(made, 0, size)

METHOD on_init()
window.width = 1280
window.height = 720
system.target_fps = 0
system.background_fps = 0
END

INSTANCE style body
.font_size = 12
.font_color = 0xFFFFFFFF
END
INSTANCE text_static_2d page
.x = 10
.y = 0
.width = 1260
.height = 720
.word_wrap = 1
.style = body
END
// The layout stops at the box's bottom: a box of the whole document counts
// its lines.
page.height = 100000
page.text = made
INT lines = page.line_count
page.height = 720
INT shown = page.last_visible_line - page.first_visible_line + 1
PRINTLN "glyphs ", length(replace(replace(made, " ", "", 0, bool.true), "\n", "", 0, bool.true)), " lines ", lines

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
page.first_visible_line = frame % (lines - shown + 1)
END IF
END
