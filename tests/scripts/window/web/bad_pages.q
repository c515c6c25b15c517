// Pages that fail or misbehave, one after another: an address nothing
// listens on, a malformed address, a page whose script never ends and a
// page that opens a new window when clicked. The failures are logged, the
// new window is never opened, and the main loop keeps its frame rate while
// the looping page holds its web process. Each step waits long enough for
// the one before to have failed.
METHOD on_init()
window.width = 240
window.height = 120
END
INSTANCE browser refused
END
INSTANCE browser malformed
END
INSTANCE browser looping
END
INSTANCE browser popup
END
refused.width = 50
refused.height = 50
malformed.x = 60
malformed.width = 50
malformed.height = 50
looping.x = 120
looping.width = 50
looping.height = 50
popup.x = 180
popup.width = 50
popup.height = 50
refused.url = "http://127.0.0.1:3/"
INT started = 0
INT step = 0
INT frames = 0
METHOD on_load()
started = ticks()
END
METHOD on_tick()
INT now = ticks() - started
IF step >= 2
frames += 1
END IF
IF step == 0 AND now >= 3000
step = 1
malformed.url = "http://[::1"
ELSE IF step == 1 AND now >= 6000
step = 2
looping.url = "pages/loop.html"
popup.url = "pages/popup.html"
ELSE IF step == 2 AND now >= 8000
step = 3
popup.mouse_down(10, 10, 1)
ELSE IF step == 3 AND now >= 9000
// Three seconds with the looping page at a target of 60 frames a second:
// well over 30 frames, however loaded the machine.
PRINTLN "frames kept: ", frames > 30
system.quit()
END IF
END
