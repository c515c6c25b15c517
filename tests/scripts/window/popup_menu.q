// A popup menu shown over the window and answered from the keyboard: the
// chosen entry (here one in a submenu) hears on_mouse_click, a dismissed
// menu reaches nobody, and "visible" is false again either way.
INSTANCE native_menu menu
END
INSTANCE native_menu_item open
END
INSTANCE native_menu recent
END
INSTANCE native_menu_item first
END
INSTANCE native_menu_item second
END
INSTANCE native_menu_item quit
END
menu.add(open)
menu.add(recent)
recent.add(first)
recent.add(second)
menu.add(quit)
open.text = "Open"
open.checked = 1
recent.text = "Recent"
first.text = "First"
first.disabled = 1
second.text = "Second"
quit.text = "Quit"
menu.position.x = 40
menu.position.y = 150
METHOD on_load()
PRINTLN "ready"
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 49
menu.visible = 1
PRINTLN "menu closed: ", menu.visible
END IF
IF key == 27
system.quit()
END IF
END
METHOD on_mouse_click(native_menu_item item, INT x, INT y, INT buttons)
PRINTLN "chosen: ", item.text, " ", x, " ", y, " ", buttons
END
