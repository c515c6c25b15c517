// GIF pictures through image_source: an interlaced one and one with a
// transparent colour (copies of tests/images/fixtures/small-*.gif), and a
// file that ends inside its colour table, which gives no picture.
INSTANCE image_source interlaced
END
interlaced.filename = "gif_interlaced.gif"
PRINTLN "interlaced: ", interlaced.width, "x", interlaced.height, " sum ", interlaced.sum()
INSTANCE image_source clear
END
clear.filename = "gif_transparent.gif"
PRINTLN "transparent: ", clear.width, "x", clear.height, " sum ", clear.sum()
INSTANCE image_source damaged
END
damaged.filename = "gif_damaged.gif"
PRINTLN "damaged: ", damaged.width, "x", damaged.height
