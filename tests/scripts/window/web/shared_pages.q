// Pages share one web context: deleting one browser leaves the other
// working, which then shows a page whose file name is not ASCII (UTF-8 from
// the script to the page). A click moves the script on. The web data stays
// in the engine's own private folder.
METHOD on_init()
window.width = 200
window.height = 100
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
INSTANCE browser first
END
INSTANCE browser second
END
first.width = 80
first.height = 80
second.x = 100
second.width = 80
second.height = 80
first.url = "pages/green.html"
second.url = "pages/green.html"
METHOD on_load()
PRINTLN "ready"
END
METHOD on_mouse_click(INT x, INT y, INT b)
DELETE first
second.url = "pages/café.html"
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
