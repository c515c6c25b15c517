// path_2d objects drawn as lines: a closed square whose closing side is
// drawn only while it is closed, and an arch flattened from a curve. The
// lines are white, tinted here so that their bytes differ.
window.color = 0x204060FF
METHOD on_init()
window.width = 320
window.height = 240
END
INSTANCE path_2d box
END
box.x = 20
box.y = 20
box.tint = 0x80FF40FF
box.do_move(0.5, 0.5)
box.do_line(80.5, 0.5)
box.do_line(80.5, 40.5)
box.do_line(0.5, 40.5)
box.closed = 1
INSTANCE path_2d arch
END
arch.x = 150
arch.y = 100
arch.tint = 0x80FF40FF
arch.do_move(0.5, 0.5)
arch.do_spline(100.5, 0.5, 0.5, 60.5, 100.5, 60.5)
INT frames = 0
INT resized = 0
METHOD on_tick()
frames += 1
IF frames == 5
PRINTLN "ready: box ", box.native.x, "x", box.native.y, " arch ", arch.native.x, "x", arch.native.y
END IF
IF resized > 0
resized += 1
IF resized == 4
PRINTLN "resized ", window.width, "x", window.height
END IF
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
IF key == 32
window.width = 400
window.height = 300
box.closed = 0
resized = 1
END IF
END
