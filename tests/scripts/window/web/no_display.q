// Without a display no page can be made: the browser says why once, and its
// members and methods still answer without one.
INSTANCE browser page
END
page.width = 100
page.height = 50
page.url = "http://127.0.0.1:1/"
page.mouse_down(5, 5, 1)
page.mouse_move(6, 6, 0)
page.mouse_up(6, 6, 1)
page.grab_focus()
page.key_press(65, 0)
page.key_down(65, 0)
PRINTLN page.can_navigate_back(), " ", page.can_navigate_forward(), " ", page.url
