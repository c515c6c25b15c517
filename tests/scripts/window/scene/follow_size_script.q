// The script sets the size after the window has opened.
INCLUDE "follow_size.inc"
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
IF key == 32
window.width = 1000
window.height = 700
END IF
IF key == 13
VEC2 small
small.x = 300
small.y = 200
window.size = small
END IF
END
