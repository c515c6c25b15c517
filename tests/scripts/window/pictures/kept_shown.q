// A shown picture keeps its cache entries in use every frame, so the caches
// never drop them however few idle frames they allow: it is never queued
// again (no further "on_loading", its state stays shown) and keeps drawing.
DEFINE image Counted
PROPERTY INT loadings = 0
PROPERTY INT loads = 0
PROPERTY INT waits = 0
METHOD on_loading()
.loadings += 1
END
METHOD on_load()
.loads += 1
END
END
METHOD on_init()
window.width = 100
window.height = 60
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
system.tuning.reclaim_in_frames = 2
INSTANCE Counted shown
END
shown.x = 10
shown.y = 10
shown.async_loading = 1
shown.filename = "quadrants.png"
INT frames = 0
INT since_load = 0
METHOD on_tick()
frames += 1
IF shown.loads > 0
since_load += 1
IF shown.state != 2
shown.waits += 1
END IF
END IF
IF since_load == 30
PRINTLN "after 30 frames: loads ", shown.loads, " waits ", shown.waits, " state ", shown.state
PRINTLN "ready"
END IF
IF frames > 2000
PRINTLN "never loaded"
system.quit()
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
