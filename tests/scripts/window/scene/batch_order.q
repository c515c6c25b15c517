// Overlapping pictures whose draws the renderer may gather: each must still
// cover what was drawn before it. Top row: pictures of two atlas pages
// interleaved, then tints changing from one picture to the next. Bottom
// row: a picture added onto another between two drawn normally, then a
// clipped picture with one drawn after the clip. On the right, pictures
// before and after a camera scene that draws over the one before.
METHOD on_init()
window.width = 300
window.height = 100
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
METHOD place(image picture, STRING file, INT x, INT y, INT w, INT h)
picture.filename = file
picture.x = x
picture.y = y
picture.width = w
picture.height = h
END
INSTANCE image first_red
END
INSTANCE image other_page
END
INSTANCE image second_red
END
INSTANCE image tinted_red
END
INSTANCE image tinted_blue
END
INSTANCE image under
END
INSTANCE image added
END
INSTANCE image over
END
INSTANCE image mask
END
INSTANCE image clipped
END
INSTANCE image after_clip
END
INSTANCE image before_camera
END
INSTANCE camera view
END
INSTANCE visobj_3d scene
END
INSTANCE image in_scene
END
INSTANCE image after_camera
END
place(first_red, "red8.png", 10, 10, 40, 30)
// Without mipmaps the picture lives on a page of its own.
other_page.has_mipmaps = 0
place(other_page, "green8.png", 30, 10, 40, 30)
place(second_red, "red8.png", 50, 10, 40, 30)
place(tinted_red, "white8.png", 100, 10, 40, 30)
// Colours read 0xRRGGBBAA.
tinted_red.tint = 0xFF0000FF
place(tinted_blue, "white8.png", 120, 10, 40, 30)
tinted_blue.tint = 0x0000FFFF
place(under, "green8.png", 10, 50, 40, 40)
place(added, "red8.png", 30, 50, 40, 40)
added.blendmode = blendmode.additive
place(over, "white8.png", 60, 50, 30, 40)
over.tint = 0x0000FFFF
place(mask, "white8.png", 100, 50, 40, 40)
mask.visible = 0
place(clipped, "white8.png", 100, 50, 90, 40)
clipped.clip_object = mask
place(after_clip, "red8.png", 130, 60, 20, 20)
place(before_camera, "red8.png", 205, 40, 40, 20)
view.x = 200
view.width = 100
view.height = 100
view.world = scene
scene.add(in_scene)
// 6 x 6 units, 20 units before the eye: 56 pixels about the camera's centre.
place(in_scene, "white8.png", -3, -3, 6, 6)
place(after_camera, "white8.png", 255, 40, 40, 20)
after_camera.tint = 0x0000FFFF
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "ready"
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
