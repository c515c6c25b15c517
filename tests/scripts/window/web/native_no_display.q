// Without a display no page can be made: the native_browser says why once,
// and its members and methods still answer without one. Its text panel's
// components are the floats of tip_size and tip_position.
INSTANCE native_browser page
END
page.width = 100
page.height = 50
page.url = "http://127.0.0.1:1/"
page.html("<p>x</p>")
page.mouse_down(5, 5, 1)
page.key_press(65, 0)
page.key_press(65)
page.zoom(150)
page.navigate_back()
page.print_start(bool.false)
page.tip_x = 3
page.tip_height = 7
PRINTLN page.tip_position.x, " ", page.tip_size.y
PRINTLN page.can_navigate_back(), " ", page.can_navigate_forward(), " ", page.url, " ", page.current_link
PRINTLN page.get_scroll_y(), " ", page.copy(), " ", page.active_element_size(1, 1).x
PRINTLN page.clear_cache(), " ", page.clear_history()
INSTANCE image_source picture
END
PRINTLN picture.from_native_browser(page), " ", picture.from_native_browser(picture)
