// Where no dialog can be shown (the case runs with DISPLAY empty, even on
// a desktop), both dialogs say so and give the empty string; the working
// folder stays where it was.
PRINTLN "[", io.open_dialog("Open a picture", "pictures/a.png", "Pictures"), "]"
PRINTLN "[", io.save_as_dialog("Save as", "", ""), "]"
PRINTLN save_string("x", "still-here.txt"), " ", io.file_exists("still-here.txt"), " ", io.file_delete("still-here.txt")
