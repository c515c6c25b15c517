// An audio_blocker_3d drawn in a camera's world muffles the 3-D sounds
// heard through it: a box across the path from the listener (the camera's
// eye, at the origin) to a sound at x = 5, with a direct occlusion of 0.5 crossed
// twice, lets a quarter of the sound through; moved out of the way, none
// of it. The box keeps the size and occlusions of its first draw.
INT done = 0
DEFINE audio_3d Placed
METHOD on_complete()
done += 1
END
END
INSTANCE camera view
END
INSTANCE visobj_3d scene
END
INSTANCE audio_blocker_3d wall
END
INSTANCE Placed sound
END
view.width = 200
view.height = 100
view.eye.z = 0.0
view.look_at.z = -1.0
view.world = scene
scene.add(wall)
PRINTLN "defaults: ", wall.direct_occlusion, " ", wall.reverb_occlusion
wall.size.x = 1.0
wall.size.y = 2.0
wall.size.z = 2.0
wall.position.x = 2.0
wall.position.y = -1.0
wall.position.z = -1.0
wall.direct_occlusion = 0.5
sound.position.x = 5.0
sound.filename = "tone440.wav"
INT step = 0
INT frames = 0
UINT32 ended = 0
METHOD on_tick()
frames += 1
// A few frames for the wall to be drawn, then changes that come too late.
IF step == 0 && frames == 5
wall.direct_occlusion = 0.0
wall.size.y = 0.01
sound.play()
step = 1
END IF
IF step == 1 && done == 1
wall.position.y = 10.0
ended = ticks()
step = 2
END IF
IF step == 2 && ticks() - ended >= 300
sound.play()
step = 3
END IF
IF step == 3 && done == 2
system.quit()
END IF
END
