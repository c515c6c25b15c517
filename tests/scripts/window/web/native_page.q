// A native_browser shows pages from an HTTP server in its own child window:
// the page's colour is in the window where the object is, follows the
// object when it moves and grows, and goes back and forward through the
// page history. The page's links and sizes come back from its scripts; a
// missing page is an on_error with its status's text. Each click beside
// the page moves the script on; the input script checks the window's
// pixels and writes the first page into the working folder.
INT step = 0
INT scrolls = 0
// The clicks begin once the window has loaded and the empty page the
// object starts with has completed (a late completion would otherwise be
// taken for the first address's).
INT waiting = 2
METHOD one_ready()
waiting -= 1
IF waiting == 0
PRINTLN "ready"
END IF
END
DEFINE native_browser Page
METHOD on_complete()
// The first, empty page counts to being ready; the server's port changes
// from run to run: only the path is printed.
IF step == 0
one_ready()
RETURN
END IF
string parts[]
parts = split(.url, "/")
PRINTLN "complete ", parts[length(parts) - 1], " back ", .can_navigate_back(), " forward ", .can_navigate_forward()
END
METHOD on_error(STRING text)
PRINTLN "error ", text
END
// Scrolling and focusing links may scroll more than once: the first is
// printed.
METHOD on_scroll()
IF step == 7 AND scrolls == 0
PRINTLN "on_scroll"
END IF
scrolls += 1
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
INSTANCE image_source picture
END
STRING site = ""
METHOD on_load()
one_ready()
END
METHOD on_mouse_click(INT x, INT y, INT b)
step += 1
IF step == 1
page.url = program.working_directory + "/start.html"
ELSE IF step == 2
page.x = 100
PRINTLN "moved"
ELSE IF step == 3
window.width = 400
page.width = 280
PRINTLN "wider"
ELSE IF step == 4
site = left(page.url, length(page.url) - length("/page.html"))
page.url = site + "/page.html?second"
ELSE IF step == 5
page.navigate_back()
ELSE IF step == 6
page.navigate_forward()
ELSE IF step == 7
string links[]
links = page.links()
PRINTLN "links ", length(links), " ", replace(links[0], site, "SITE"), " ", replace(links[1], site, "SITE")
PRINTLN "inner ", page.active_element_inner_html(20, 20)
PRINTLN "size ", page.active_element_size(20, 20).x, " ", page.active_element_size(20, 20).y
PRINTLN "link at ", replace(page.link_at_position(20, 20), site, "SITE"), " ", page.link_at_position(100, 100)
PRINTLN "scroll ", page.get_scroll_y(), " of ", page.get_scroll_height()
page.scroll_to(0, 50)
PRINTLN "scrolled ", page.get_scroll_y()
page.link_previous()
PRINTLN "link ", page.current_link
page.link_next()
PRINTLN "link ", page.current_link
ELSE IF step == 8
page.url = site + "/missing.html"
ELSE IF step == 9
PRINTLN "cleared ", page.clear_cache(), " ", page.clear_history()
page.history()
page.print_start(bool.false)
ELSE IF step == 10
page.html("<body style='margin:0;background:#80ff40'></body>")
ELSE IF step == 11
page.zoom(0)
page.key_press(-5)
page.key_press(1234, 0)
PRINTLN "not a page ", picture.from_native_browser(picture)
PRINTLN "page ", picture.from_native_browser(page), " ", picture.native.x, " ", picture.native.y, " ", picture.sum()
page.url = site + "/loop.html"
ELSE IF step == 12
PRINTLN "stuck ", page.get_scroll_y()
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
