// The natives between image buffers: a buffer without a picture refuses
// them and changes nothing, a difference of a picture with itself is
// empty, a channel copies into another, blt between four-byte pictures is
// refused with its message, and the rest answer true on pictures.
INSTANCE image_source a
END
INSTANCE image_source b
END
INSTANCE image_source blank
END
a.filename = "quadrants.png"
b.filename = "quadrants.png"
PRINTLN "sums: ", a.sum(), " ", b.sum(), " ", blank.sum()
PRINTLN "without a picture: ", b.diff(a, blank), " ", b.sum(), " ", blank.copy_channel(4, a, 1), " ", blank.width
PRINTLN "diff: ", b.diff(a, a), " ", b.sum()
b.filename = ""
b.filename = "quadrants.png"
PRINTLN "alpha from red: ", b.copy_channel(4, a, 1), " ", b.sum()
PRINTLN "blt: ", b.blt(0, 0, 10, 10, a, 0, 0, 0), " ", b.sum()
PRINTLN "dimple: ", a.dimple(2, 2, 10.0, 5, 1), " ", a.width, "x", a.height
PRINTLN "gradient_tint: ", b.gradient_tint(a, 0x000000FF, 0xFFFFFFFF)
PRINTLN "lerp: ", b.lerp(a, a, a), " transfer: ", b.transfer(a, 10, 10, 4.0), " ", b.transmogrify(a, 10, 10, 4.0)
PRINTLN "noise blocks: ", b.noise(4, 2, 7), " ", b.width, "x", b.height
// voronoi is the cellular pattern under its old name, said so each time.
INSTANCE image_source cells
END
INSTANCE image_source voronoi
END
cells.filename = "quadrants.png"
voronoi.filename = "quadrants.png"
PRINTLN "cell: ", cells.cell(6, 11, 1), " ", cells.sum()
PRINTLN "voronoi: ", voronoi.voronoi(6, 11, 1), " ", voronoi.sum(), " without a picture: ", blank.voronoi(6, 11, 1)
// An object that is no native_browser has no page: the output goes.
PRINTLN "browser: ", voronoi.from_native_browser(cells), " ", voronoi.width, "x", voronoi.height, " ", voronoi.sum()
