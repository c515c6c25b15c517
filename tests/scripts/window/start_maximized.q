// WINDOW's state 3 set in "on_init" opens the window maximised.
METHOD on_init()
window.state = 3
END
METHOD on_maximize()
PRINTLN "maximize, state ", window.state
END
METHOD on_key_down(INT key, INT modifiers)
system.quit()
END
