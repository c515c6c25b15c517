// video_source offers the player's image to the image consumers: a
// display_2d shows each movie upright (the clips' black quarter
// bottom-right), for the bottom-up .avi pictures as for the top-down .mp4
// ones. A source without a player answers 0.
METHOD on_init()
window.width = 200
window.height = 100
window.top_color = 0x306090FF
window.bottom_color = 0x306090FF
END
INSTANCE video_source avi
END
INSTANCE video_source mp4
END
INSTANCE video_source idle
END
INSTANCE display_2d avi_shown
END
INSTANCE display_2d mp4_shown
END
avi.filename = "clip.avi"
mp4.filename = "clip.mp4"
PRINTLN "sizes ", avi.width, "x", avi.height, " ", mp4.width, "x", mp4.height, ", lengths ", avi.length(), " ", mp4.length()
PRINTLN "without a player: tell ", idle.tell(), " length ", idle.length()
idle.play()
PRINTLN "without a player: state ", idle.state
avi_shown.image_in = avi
avi_shown.x = 10
avi_shown.y = 20
mp4_shown.image_in = mp4
mp4_shown.x = 90
mp4_shown.y = 20
avi.play()
mp4.play()
INT step = 0
INT waited = 0
INT frames = 0
METHOD on_tick()
frames += 1
IF step == 0 AND avi.tell() > 300 AND mp4.tell() > 300
avi.stop()
mp4.stop()
avi.seek(1500)
mp4.seek(1500)
waited = frames
step = 1
END IF
IF step == 1 AND frames == waited + 20
PRINTLN "at ", avi.tell(), " ", mp4.tell(), ", states ", avi.state, " ", mp4.state
step = 2
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
