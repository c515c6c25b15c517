// Touch downs inside a camera's scene reach the object under the touch's
// ray, as clicks do; a touch beside it reaches only the layer.
METHOD on_init()
window.width = 400
window.height = 200
END
DEFINE image Square
METHOD on_touch_down(INT x, INT y, INT w, INT h, INT id)
PRINTLN "down ", .nameof(), " id ", id
END
END
INSTANCE camera view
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
view.width = 400
view.height = 200
view.world = scene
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
INT frames = 0
METHOD on_tick()
frames += 1
IF frames == 3
PRINTLN "ready"
END IF
END
METHOD on_touch_down(INT x, INT y, INT w, INT h, INT id)
PRINTLN "layer down ", x, " ", y, " id ", id
END
METHOD on_touch_up(INT x, INT y, INT w, INT h, INT id)
IF id == 3
system.quit()
END IF
END
