// The animated page through browser at 1280 x 720, free-running. After two
// seconds of warm-up the engine's frames of the next five seconds are
// counted. Argument: the page's address.
STRING address = program.args[length(program.args) - 1]
INT frames = 0
INT counted = 0
INT started = 0

METHOD on_init()
window.width = 1280
window.height = 720
system.target_fps = 0
system.background_fps = 0
END

INSTANCE browser shown
END
shown.width = 1280
shown.height = 720
shown.url = address

METHOD on_load()
started = ticks()
END

METHOD on_tick()
INT now = ticks() - started
IF now >= 2000
frames += 1
END IF
IF now >= 7000 AND counted == 0
counted = 1
PRINTLN "engine frames ", frames, " ms ", now - 2000
system.quit()
END IF
END
