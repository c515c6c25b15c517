// An attract loop for a kiosk: while nobody uses it, it shows slides one
// after another; the first touch, click, key or pointer movement brings
// back the home screen, and after a few idle seconds the slides start
// again. Escape quits.
//
// Two timers do the work: "idle" (one shot) is started again on every
// input and fires when nobody has touched the kiosk for idle_ms; "slides"
// (periodic) moves to the next slide every slide_ms while the loop runs.

INT idle_ms = 2000
INT slide_ms = 3000
INT attracting = 0   // 1 while the slides run
INT slide = 0        // the slide shown, counted from 1

// Slide colours: each slide is the white picture tinted with one.
COLOR slide_colors[]
slide_colors[0] = 0x80FF40FF
slide_colors[1] = 0xC04010FF
slide_colors[2] = 0x2080C0FF

METHOD on_init()
window.title = "Attract loop"
window.width = 480
window.height = 270
window.top_color = 0x204060FF
window.bottom_color = 0x204060FF
END

INSTANCE style big
.font_size = 28
.font_color = 0xF0E0D0FF
END

INSTANCE text_static_2d welcome
.x = 20
.y = 20
.width = 440
.height = 40
.style = big
.text = "Touch the screen to begin"
END

// The slide: a white picture stretched over the window and tinted.
INSTANCE image panel
.filename = "white.png"
.visible = 0
END

INSTANCE timer_oneshot idle
END
INSTANCE timer_periodic slides
END

METHOD on_load()
idle.interval = idle_ms
slides.interval = slide_ms
idle.start()
PRINTLN "home screen, slides after ", idle_ms / 1000, " idle seconds"
END

METHOD fit_panel()
panel.width = window.width
panel.height = window.height
END

// Each slide comes in from the right edge.
METHOD show_slide()
slide += 1
panel.tint = slide_colors[(slide - 1) % length(slide_colors)]
fit_panel()
panel.x = window.width
panel.x = 0 IN 300 TWEEN ease_out
PRINTLN "slide ", slide
END

// The idle timer fired: nobody is there, start the loop.
METHOD on_timer(timer_oneshot t)
attracting = 1
slide = 0
panel.visible = 1
PRINTLN "idle: attract loop starts"
show_slide()
slides.start()
END

METHOD on_timer(timer_periodic t)
show_slide()
END

// Every input comes here: leave the loop if it runs, and count the idle
// time again from now.
METHOD someone_is_there(STRING how)
IF attracting == 1
attracting = 0
slides.stop()
panel.visible = 0
PRINTLN "welcome back (", how, "), slides shown: ", slide
END IF
idle.stop()
idle.start()
END

METHOD on_mouse_move(INT x, INT y, INT buttons)
someone_is_there("pointer")
END
METHOD on_mouse_down(INT x, INT y, INT buttons)
someone_is_there("click")
END
METHOD on_touch_down(INT x, INT y, INT w, INT h, INT id)
someone_is_there("touch")
END
METHOD on_key_down(INT code, INT modifiers)
IF code == key.escape
system.quit()
RETURN
END IF
someone_is_there("key")
END

// The slide always covers the window, whatever its size.
METHOD on_resize()
fit_panel()
PRINTLN "window ", window.width, " by ", window.height
END
