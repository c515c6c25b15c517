// The picture natives without a window: the size a picture file gives an
// image, save_as into a new file and back, get_tag, and the members'
// defaults of each class.
INSTANCE image plain
END
plain.filename = "quadrants.png"
PRINTLN "plain: ", plain.width, "x", plain.height, " state ", plain.state
PRINTLN "save empty: ", plain.save_as("", 1.0)
PRINTLN "save: ", plain.save_as("saved_copy.png", 1.0)
INSTANCE image copy
END
copy.filename = "saved_copy.png"
PRINTLN "copy: ", copy.native_width, "x", copy.native_height
PRINTLN "deleted: ", io.file_delete("saved_copy.png")
INSTANCE image nothing
END
PRINTLN "save without a file: ", nothing.save_as("never.png", 1.0), " ", io.file_exists("never.png")
PRINTLN "tag: [", plain.get_tag("title"), "]"
INSTANCE image limited
END
limited.max_width = 20
limited.max_height = 10
limited.filename = "quadrants.png"
PRINTLN "limited: ", limited.width, "x", limited.height
INSTANCE image_reflected mirror
END
PRINTLN "image_reflected: ", mirror.gap, " ", mirror.min_alpha, " ", mirror.max_alpha, " ", mirror.reflection_scale, " ", mirror.has_mipmaps
INSTANCE image_rect_reflected both
END
PRINTLN "image_rect_reflected: ", both.valign, " ", both.align, " ", both.max_alpha, " ", image_rect_reflected.valign_top
INSTANCE image_slicer frame
END
PRINTLN "image_slicer: ", frame.slice_left, " ", frame.has_mipmaps, " ", frame.contents_x, " ", frame.contents_height, " ", frame.is_alpha_tested
