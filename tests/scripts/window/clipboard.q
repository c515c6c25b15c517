// The clipboard is the X selection CLIPBOARD: what a script copies, other
// programs paste, and what they copy, the script reads back.
METHOD on_load()
to_clipboard("copied from Quarix ü")
PRINTLN "copied"
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 112
PRINTLN "pasted: ", from_clipboard()
system.quit()
END IF
END
