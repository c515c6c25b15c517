// The style class as scripts see it: a new style's members, the aliases
// that name the same members, values kept as assigned, the alignment
// constants, and styles made in a block and by a method. (CHANGED is
// upper-case, out of the scripts' reach: the unit tests read it.)
INSTANCE style plain
END
INSTANCE style heading
.family = "DejaVu Serif"
.fontsize = 24
.bold = 700
.font_color = 0x204080FF
END

METHOD describe(style s) RETURNS STRING
RETURN s.nameof() + ": " + s.family + " " + s.font_size + " bold " + s.bold + " italic " + s.italic
END

PRINTLN "colour: ", plain.font_color.r, " ", plain.font_color.alpha, " file [", plain.font_filename, "] index ", plain.font_index, " family [", plain.family, "]"
PRINTLN "size: ", plain.font_size, " tracking ", plain.tracking, " kerning ", plain.kerning, " italic ", plain.italic, " hinted ", plain.hinted, " bold ", plain.bold
PRINTLN "paragraph: ", plain.underline, " ", plain.valign, " ", plain.voffset, " ", plain.aspect_ratio, " ", plain.line_spacing, " ", plain.align, " ", plain.bullet_style, " [", plain.bullet, "] ", plain.orphan_count
PRINTLN "margins: ", plain.indent_first, " ", plain.margin_left, " ", plain.margin_right, " ", plain.margin_top, " ", plain.margin_bottom
PRINTLN describe(heading)
PRINTLN "colour: ", heading.fontcolor.g, " ", heading.font_color.b
plain.fontname = "fonts/first.ttf;;fonts/second.ttf"
PRINTLN "file: ", plain.font_filename, " = ", plain.filename
plain.fontindex = 2
plain.fontsize = 12.5
plain.fontcolor = 0xFF000080
PRINTLN "aliases: ", plain.font_index, " ", plain.font_size, " ", plain.font_color.r, " ", plain.font_color.alpha
plain.italic = 1
plain.hinted = 1
plain.align = style.align_centre
plain.bullet = "-"
plain.margin_bottom = 3.25
PRINTLN "kept: ", plain.italic, " ", plain.hinted, " ", plain.align, " [", plain.bullet, "] ", plain.margin_bottom
PRINTLN "align: ", style.align_left, " ", style.align_centre, " ", style.align_center, " ", style.align_right, " ", style.align_full, " ", style.align_loose
