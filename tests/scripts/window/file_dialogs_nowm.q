// Without a window manager the dialogs still take the keyboard from the
// engine's window: a typed name opens that file, Escape cancels save-as.
STRING work = program.working_directory
METHOD shown(STRING path) RETURNS STRING
RETURN "[" + replace(path, work, "@WORK@") + "]"
END
METHOD on_load()
PRINTLN "ready"
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 49
PRINTLN "typed: ", shown(io.open_dialog("Open a note", "", "Notes\n*.txt\n"))
END IF
IF key == 50
PRINTLN "save escaped: ", shown(io.save_as_dialog("Save the note", work + "/note.txt", ""))
system.quit()
END IF
END
