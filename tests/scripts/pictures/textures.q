// The texture records' defaults and aliases (the TEXTURE members through the
// derived classes), and the thumbnail's limit: a picture larger than
// 120 x 120 is decoded within it.
INSTANCE texture_1d line
END
line.size = 8
PRINTLN "texture_1d: ", line.size, " ", line.scale_x, " [", line.filename, "]"
INSTANCE texture_3d volume
END
volume.depth = 4
volume.rotate_y = 2.5
PRINTLN "texture_3d: ", volume.width, " ", volume.depth, " ", volume.scale_z, " ", volume.rotate.y, " ", volume.translate_x, " ", volume.lod_bias, " ", volume.wrap_s
INSTANCE texture_2d flat
END
PRINTLN "texture_2d: ", flat.width, "x", flat.height, " ", flat.get_color(0, 0), " ", flat.save_as("never.png", 1.0)
INSTANCE thumbnail small
END
PRINTLN "thumbnail limits: ", small.max_width, "x", small.max_height, " preferred ", small.preferred_width
small.filename = "halves_large.png"
PRINTLN "thumbnail: ", small.width, "x", small.height
