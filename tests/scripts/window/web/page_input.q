// Clicks on a native_browser's page reach the engine's window at the
// matching point of its client area, and the page as allow_mouse says.
// Each click on the page gives it the next colour of three; the second
// click comes with allow_mouse false, and the page has moved: the third
// gives the page its second colour, at the moved page's point. A click
// beside the page ends the run (keys go to the page once it was clicked).
// One wheel step on the page is one on_mouse_wheel. A key pressed on the
// page is the engine's key-down too, while its text stays the page's.
INT clicks = 0
DEFINE native_browser Page
METHOD on_complete()
PRINTLN "ready"
END
END
METHOD on_init()
window.width = 320
window.height = 200
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
INSTANCE Page page
END
page.x = 20
page.y = 20
page.width = 200
page.height = 100
page.html("<body style='margin:0;height:100%;background:#00ff00'><script>let n = 0; const colours = ['#80ff40', '#ff4080', '#4080ff']; addEventListener('click', () => { document.body.style.background = colours[n++]; }); addEventListener('keydown', (e) => { if (e.key == 'x') document.body.style.background = '#ff8040'; });</script></body>")
METHOD on_mouse_down(INT x, INT y, INT b)
PRINTLN "down ", x, " ", y, " ", b
END
METHOD on_mouse_up(INT x, INT y, INT b)
PRINTLN "up ", x, " ", y, " ", b
END
METHOD on_mouse_wheel(INT x, INT y, INT b, INT delta)
PRINTLN "wheel ", x, " ", y, " ", delta
END
METHOD on_key_down(INT code, INT modifiers)
PRINTLN "key down ", code
END
METHOD on_key_press(INT character, INT modifiers)
PRINTLN "typed ", character
END
METHOD on_mouse_click(INT x, INT y, INT b)
clicks += 1
PRINTLN "click ", clicks, " at ", x, " ", y, " allow_mouse ", page.allow_mouse
IF clicks == 1
page.allow_mouse = bool.false
ELSE IF clicks == 2
page.allow_mouse = bool.true
page.x = 100
ELSE IF clicks == 4
system.quit()
END IF
END
