// Opened full screen: the display's whole size from the first frame on.
INCLUDE "follow_size.inc"
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
