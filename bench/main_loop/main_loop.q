// The main loop's own cost: a free-running layer with nothing in its tree
// counts its turns for two seconds of layer time, then reports the mean
// time of one turn and quits.
INT turns = 0
INT started = 0
METHOD on_init()
system.target_fps = 0
system.background_fps = 0
END
METHOD on_load()
system.target_fps = 0
started = ticks()
END
METHOD on_tick()
turns += 1
IF ticks() - started >= 2000
PRINTLN "turns ", turns, " in ", ticks() - started, " ms"
system.quit()
END IF
END
