// No display: the windowed start says so and ends with a failure status
// instead of running the program without its window.
METHOD on_init()
PRINTLN "init runs before the window"
END
PRINTLN "main must not run"
