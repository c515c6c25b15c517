// The system's file dialogs answered from the keyboard. A typed name opens
// that file; Escape cancels with the empty string; save-as opens in the
// initial file's folder with its name offered, and asks before replacing a
// file (Escape there goes back to the dialog). A filter's patterns match
// without case. Choosing never moves the process's working folder, nor
// adds to the user's recent documents (the input script checks that).
// The files lie in the folder the engine was started in.
STRING work = program.working_directory
STRING pictures = "Pictures\n*.png;*.jpg\nAll files\n*.*\n"
METHOD shown(STRING path) RETURNS STRING
RETURN "[" + replace(path, work, "@WORK@") + "]"
END
METHOD on_load()
PRINTLN "ready"
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 49
PRINTLN "typed: ", shown(io.open_dialog("Pick a picture", work + "/Photo.PNG", pictures))
END IF
IF key == 50
PRINTLN "open escaped: ", shown(io.open_dialog("Pick a picture", "", pictures))
END IF
IF key == 51
PRINTLN "saved: ", shown(io.save_as_dialog("Save the notes", work + "/new notes.txt", ""))
END IF
IF key == 52
PRINTLN "replace refused: ", shown(io.save_as_dialog("Save the notes", work + "/notes.txt", ""))
END IF
IF key == 53
PRINTLN "first shown: ", shown(io.open_dialog("Pick a picture", work, "Pictures\n*.png\n"))
// The engine runs in the script's folder; the dialogs went elsewhere.
PRINTLN "working folder kept: ", io.file_exists("file_dialogs.q")
system.quit()
END IF
END
