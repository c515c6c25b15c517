// The reflected and nine-slice geometries on screen: a mirror image below
// the picture (opaque here, so that its colours read back exactly), the
// cropped quad with its reflection, and a frame whose corners keep their
// size while its edges and middle stretch.
METHOD on_init()
window.width = 320
window.height = 240
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
INSTANCE image_reflected mirrored
END
INSTANCE image_reflected faded
END
INSTANCE image_rect_reflected cropped
END
INSTANCE image_slicer frame
END
mirrored.x = 20
mirrored.y = 30
mirrored.gap = 4
mirrored.min_alpha = 255
mirrored.filename = "quadrants.png"
faded.x = 80
faded.y = 30
faded.filename = "quadrants.png"
cropped.x = 180
cropped.y = 30
cropped.width = 100
cropped.height = 50
cropped.valign = image_rect_reflected.valign_top
cropped.min_alpha = 255
cropped.filename = "halves.png"
frame.x = 20
frame.y = 140
frame.width = 120
frame.height = 60
frame.slice_left = 10
frame.slice_right = 10
frame.slice_top = 5
frame.slice_bottom = 5
frame.filename = "quadrants.png"
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "contents: ", frame.contents_x, " ", frame.contents_y, " ", frame.contents_width, " ", frame.contents_height
PRINTLN "ready"
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
