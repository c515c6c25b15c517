// text_static_2d as scripts see it: the members of a new object, a layout
// answered straight after an assignment (line count, native size, the last
// visible line), wrapping, the first visible line, the placeholder and its
// style (shown only while the object lacks the focus), the deprecated set(),
// and bad input: unknown and misnested tags, unclosed and stray ones, bad
// entities, no style, sizes of 0, negative and huge, an empty text, lone
// surrogates.
INSTANCE style plain
.font_size = 20
END
INSTANCE style bold
.bold = 700
END
INSTANCE style grey
.font_color = 0x808080FF
.font_size = 10
END

INSTANCE text_static_2d fresh
END
PRINTLN "new: [", fresh.text, "] [", fresh.empty_text, "] ", fresh.first_visible_line, " ", fresh.last_visible_line, " ", fresh.line_count, " ", fresh.first_visible_character, " ", fresh.last_visible_character
PRINTLN "switches: ", fresh.multiline, " ", fresh.word_wrap, " ", fresh.formatting_marks, " ", fresh.hide_password, " ", fresh.ellipsis

INSTANCE text_static_2d label
.width = 120
.height = 100
.style = plain
END

METHOD show(STRING what)
PRINTLN what, ": lines ", label.line_count, " last ", label.last_visible_line, " size ", label.native_width > 0, " ", label.native_height
END

label.text = "Hello"
show("one word")
PRINTLN "native width in the box: ", label.native_width <= label.width
label.text = "Hello <bold>bold</bold> world and more words"
show("wrapped")
label.word_wrap = 0
show("cut where it passes the box")
label.word_wrap = 1
label.text = "one\ntwo\nthree\nfour\nfive"
show("five lines fill the box")
label.first_visible_line = 2
show("from the third")
label.first_visible_line = 0
label.last_visible_line = 7
PRINTLN "assigned last_visible_line: ", label.last_visible_line
label.multiline = 0
PRINTLN "relaid by another member: ", label.last_visible_line
label.multiline = 1

// The placeholder, in its own style, until the object has the focus.
label.text = ""
label.empty_text = "type here"
label.empty_style = grey
show("placeholder")
label.grab_focus()
label.first_visible_line = 0
show("placeholder while focused")
clear_focus()
label.empty_style = grey

label.set("set")
show("set")
PRINTLN "text: ", label.text

// Bad input: nothing of it stops the layout.
label.text = "a <nowhere>b"
show("unknown tag")
label.text = "<bold>a</grey>b</bold>"
show("closing tag of a style not open")
label.text = "<bold>a</plain>b</bold>"
show("closing the base style")
label.text = "<plain>a<bold>b</plain>c</bold>"
show("misnested")
label.text = "a<bold"
show("unclosed tag")
label.text = "a</bold>b"
show("stray closing tag")
label.text = "&amp &lt;&LT;&#65;&"
show("bad entities")
label.text = "lone " + chr(0xD800) + " surrogate"
show("lone surrogate")
label.text = ""
label.empty_text = ""
show("empty")
label.text = "x"
style no_style
label.style = no_style
show("no style")
label.style = plain
label.width = 0
label.text = "x"
show("width 0")
label.width = -5
label.text = "x"
show("negative width")
label.width = 1e30
label.height = 1e30
label.text = "huge box"
show("huge box")
label.width = 120
label.height = 100
plain.font_size = 0
label.text = "size 0"
show("font size 0")
plain.font_size = -3
label.text = "size -3"
show("font size -3")
plain.font_size = 1e9
label.text = "huge"
show("huge font")
