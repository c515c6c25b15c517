// webcam and webcam_source on the test devices. A webcam drawn before its
// index was set opens device 0, at the capture size nearest its own; an
// index past the list opens nothing; of two devices of one name the first
// opens; frames show upright (the black quarter bottom-right); a
// webcam_source offers its image to a display_2d. The log tells how each
// device was set up (a name's characters keep their low bytes).
METHOD on_init()
window.width = 300
window.height = 100
window.top_color = 0x306090FF
window.bottom_color = 0x306090FF
END
INSTANCE webcam cam
END
cam.width = 70
cam.height = 50
cam.x = 10
cam.y = 20
INSTANCE webcam twin
END
twin.x = 90
twin.y = 20
twin.index = 2
PRINTLN "twin: ", twin.native.x, "x", twin.native.y
twin.play()
INSTANCE webcam outside
END
outside.index = 3
PRINTLN "past the list: ", outside.native.x, "x", outside.native.y
outside.play()
PRINTLN "past the list: state ", outside.state
INSTANCE webcam_source source
END
source.index = 1
PRINTLN "source: ", source.width, "x", source.height
source.play()
INSTANCE display_2d shown
END
shown.image_in = source
shown.x = 140
shown.y = 20
INT step = 0
METHOD on_tick()
IF step == 0 AND cam.native.x > 0
PRINTLN "cam, opened at its first draw: ", cam.native.x, "x", cam.native.y, ", state ", cam.state
cam.play()
step = 1
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
IF step == 1
cam.stop()
source.stop()
PRINTLN "stopped: states ", cam.state, " ", source.state
step = 2
END IF
END
