// A display that no server answers: the start names the display and the
// connection error before its fatal line, and main never runs.
METHOD on_init()
PRINTLN "init runs before the window"
END
PRINTLN "main must not run"
