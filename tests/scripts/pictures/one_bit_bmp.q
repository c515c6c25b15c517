// One-bit bitmaps: a black-and-white palette gives a one-channel picture of
// the palette's grey values, any other palette an RGB picture. Both files
// are 8x2 with twelve set bits (white, blue) and four clear ones (black, red).
INSTANCE image_source grey
END
INSTANCE image_source tinted
END
grey.filename = "one_bit_grey.bmp"
tinted.filename = "one_bit_colour.bmp"
PRINTLN "grey: ", grey.width, "x", grey.height, " sum ", grey.sum()
PRINTLN "colour: ", tinted.width, "x", tinted.height, " sum ", tinted.sum()
// Colour replacement takes RGB pictures only and says so for the others.
PRINTLN "replace in grey: ", grey.replace_color(0xFFFFFFFF, 0x000000FF), " sum ", grey.sum()
PRINTLN "replace in colour: ", tinted.replace_color(0x0000FFFF, 0x000000FF), " sum ", tinted.sum()
