// No display: the windowed start says why the window could not be made and
// ends with a failure status instead of running the program without it.
METHOD on_init()
PRINTLN "init runs before the window"
END
PRINTLN "main must not run"
