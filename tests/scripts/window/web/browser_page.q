// A browser shows a page served over HTTP: the page's colour reaches the
// window, a click reaches the page, a character typed while the browser has
// the focus reaches the page's text field (an accented letter, as UTF-8 all
// the way), and a wider object gets a wider page. Each step changes the
// page's colour; the input script checks the window's pixels. Clicks beside
// the page move the script on; the input script writes the first page into
// the working folder.
DEFINE browser Page
METHOD on_key_press(INT character, INT modifiers)
IF character == 27
system.quit()
END IF
.key_press(character, modifiers)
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
page.x = 10
page.y = 10
page.width = 200
page.height = 100
INT step = 0
METHOD on_load()
PRINTLN "ready ", page.can_navigate_back(), " ", page.can_navigate_forward()
END
METHOD on_mouse_click(INT x, INT y, INT b)
IF x < 210 AND y < 110
page.mouse_down(x - 10, y - 10, b)
PRINTLN "clicked ", x - 10, " ", y - 10
RETURN
END IF
step += 1
IF step == 1
page.url = program.working_directory + "/start.html"
ELSE IF step == 2
page.grab_focus()
PRINTLN "focus"
ELSE IF step == 3
page.width = 300
PRINTLN "wider"
END IF
END
