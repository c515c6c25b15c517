// Someone other than the script resizes the window.
INCLUDE "follow_size.inc"
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
