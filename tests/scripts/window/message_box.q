// message_box shows a modal box over the window and answers with the
// button chosen: Return takes the default, Escape cancels, a click picks.
METHOD on_load()
PRINTLN "ready"
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 49
PRINTLN "yes/no, second default: ", message_box("Question", "Proceed?", 4 + 256)
END IF
IF key == 50
PRINTLN "ok/cancel escaped: ", message_box("Note", "Two lines\nof text", 1)
END IF
IF key == 51
PRINTLN "clicked: ", message_box("Pick", "Abort, retry, ignore?", 2)
system.quit()
END IF
END
