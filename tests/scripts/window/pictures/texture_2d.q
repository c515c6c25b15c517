// A texture_2d loads a picture file into a page of its own: its size, one
// pixel of each quadrant read back (rows count from the bottom, as the
// texture keeps them), the bounds of get_color, saving the whole and its
// top-right quarter (a rectangle counts y from the top, as images do),
// an empty name releasing the page.
METHOD on_init()
window.width = 200
window.height = 100
END
INSTANCE texture_2d picture
END
picture.filename = "quadrants.png"
PRINTLN "size: ", picture.width, "x", picture.height, " mipmaps ", picture.has_mipmaps
PRINTLN "bottom left: ", picture.get_color(5, 5)
PRINTLN "bottom right: ", picture.get_color(35, 5)
PRINTLN "top left: ", picture.get_color(5, 15)
PRINTLN "top right: ", picture.get_color(35, 15)
PRINTLN "x at the width: ", picture.get_color(40, 0)
PRINTLN "negative y: ", picture.get_color(0, -1)
PRINTLN "save: ", picture.save_as("texture_copy.png", 1.0)
PRINTLN "save part: ", picture.save_as("texture_part.png", 20, 0, 20, 10)
INSTANCE texture_2d copy
END
copy.filename = "texture_copy.png"
PRINTLN "copy: ", copy.width, "x", copy.height, " top right ", copy.get_color(35, 15)
copy.filename = "texture_part.png"
PRINTLN "part: ", copy.width, "x", copy.height, " ", copy.get_color(0, 0), " ", copy.get_color(19, 9)
PRINTLN "deleted: ", io.file_delete("texture_copy.png"), " ", io.file_delete("texture_part.png")
copy.filename = ""
PRINTLN "released: ", copy.width, "x", copy.height, " ", copy.get_color(0, 0)
INSTANCE texture_2d missing
END
missing.filename = "no_such_picture.png"
PRINTLN "missing: ", missing.width, "x", missing.height, " ", missing.get_color(0, 0), " ", missing.save_as("never.png", 1.0)
system.quit()
