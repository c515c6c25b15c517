// Camera scenes on the screen: the perspective shows a square twice as far
// away at half the size, a second camera's colour mask lets only red and
// blue through, the 2-D object drawn after it is whole again, and clicks
// reach the scene's objects under the pointer ray.
METHOD on_init()
window.width = 400
window.height = 200
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
DEFINE image Square
METHOD on_mouse_click(INT x, INT y, INT b)
PRINTLN "click ", .nameof()
END
END
INSTANCE camera left
END
INSTANCE camera right
END
INSTANCE image after
END
INSTANCE visobj_3d scene
END
INSTANCE visobj_3d near_place
END
INSTANCE visobj_3d far_place
END
INSTANCE Square near
END
INSTANCE Square far
END
INSTANCE visobj_3d masked_scene
END
INSTANCE image masked
END
// 2 x 2 units each; the camera's eye is 20 units in front of the origin.
left.width = 200
left.height = 200
left.world = scene
scene.add(near_place)
scene.add(far_place)
near_place.add(near)
far_place.add(far)
far_place.z = -20
near.filename = "red8.png"
near.x = -4
near.y = -1
near.width = 2
near.height = 2
far.filename = "green8.png"
far.x = 2
far.y = -1
far.width = 2
far.height = 2
right.x = 200
right.width = 200
right.height = 200
right.world = masked_scene
right.color_mask = 5
masked_scene.add(masked)
masked.filename = "white8.png"
masked.x = -1
masked.y = -1
masked.width = 2
masked.height = 2
after.filename = "white8.png"
after.x = 360
after.y = 150
after.width = 20
after.height = 20
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "ready"
END IF
END
INT clicks = 0
METHOD on_mouse_click(INT x, INT y, INT b)
clicks += 1
PRINTLN "layer click ", clicks
IF clicks == 3
system.quit()
END IF
END
