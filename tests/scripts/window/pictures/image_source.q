// An image_source loads a picture, is edited in place and uploaded into a
// texture_2d of the same size, which reads the edits back; a buffer without
// a picture refuses every edit, and a resized one is not uploaded.
METHOD on_init()
window.width = 200
window.height = 100
END
INSTANCE image_source source
END
PRINTLN "empty: ", source.invert(), " ", source.sum(), " ", source.width, "x", source.height, " ", source.save_as("never.png", 1.0)
INSTANCE texture_2d target
END
target.filename = "quadrants.png"
source.filename = "quadrants.png"
PRINTLN "loaded: ", source.width, "x", source.height, " sum ", source.sum()
PRINTLN "invert: ", source.invert(), " to_texture: ", source.to_texture(target)
PRINTLN "inverted bottom left: ", target.get_color(5, 5), " top right: ", target.get_color(35, 15)
PRINTLN "fill: ", source.fill_color(0, 0, 20, 20, 0x808080FF), " ", source.to_texture(target)
PRINTLN "filled left: ", target.get_color(5, 5), " ", target.get_color(15, 15), " right kept: ", target.get_color(35, 5)
PRINTLN "resize: ", source.resize(20, 10), " ", source.width, "x", source.height, " to_texture: ", source.to_texture(target)
PRINTLN "unchanged: ", target.get_color(5, 5)
PRINTLN "crop: ", source.crop(0, 0, 5, 4), " ", source.width, "x", source.height
source.filename = ""
PRINTLN "cleared: ", source.width, "x", source.height, " ", source.to_texture(target)
system.quit()
