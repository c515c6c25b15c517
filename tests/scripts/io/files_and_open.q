// Files through io, and "open" handing documents to the desktop's opener
// (a stub that records its words) without any shell in between. What it
// makes in its folder it deletes again.
PRINTLN save_string("abc", "abc.txt")
PRINTLN io.file_md5("abc.txt")
PRINTLN io.file_md5("")
PRINTLN io.file_md5("no-such-file")
PRINTLN io.file_exists("")
PRINTLN io.file_exists("abc.txt"), " ", io.file_exists("no-such-file")
PRINTLN io.file_size("abc.txt"), " ", io.file_size("no-such-file"), " ", io.file_size("")
PRINTLN io.file_copy("abc.txt", "abc.txt"), " ", load_string("abc.txt")
PRINTLN io.file_copy("abc.txt", "copies/abc2.txt"), " ", load_string("copies/abc2.txt")
PRINTLN io.file_rename("copies/abc2.txt", "abc.txt"), " ", io.file_exists("copies/abc2.txt")
PRINTLN io.file_rename("copies/abc2.txt", "moved/abc3.txt"), " ", io.file_exists("moved/abc3.txt")
PRINTLN io.file_delete("moved/abc3.txt"), " ", io.file_exists("moved/abc3.txt")
PRINTLN io.file_delete("moved/abc3.txt")
PRINTLN io.is_dir("moved"), " ", io.is_file("abc.txt"), " ", io.is_dir(""), " ", io.rmdir("moved"), " ", io.is_dir("moved")
PRINTLN join(io.get_files("ab*.TXT"), ","), "|", join(io.get_files("copies/*"), ","), "|", join(io.get_files(""), ","), "|"
PRINTLN join(io.get_directories("cop*"), ","), "|"
PRINTLN io.open("")
PRINTLN io.open("no-such-file")
PRINTLN io.open("no-such-folder/file")
PRINTLN save_string("x", "a b"), save_string("x", "$(touch created)"), save_string("x", "-x")
PRINTLN io.open("a b"), io.open("$(touch created)", "ignored words"), io.open("-x")
PRINTLN save_string("x", "missing-handler.doc")
PRINTLN io.open("missing-handler.doc")
PRINTLN load_string("opened.txt")
PRINTLN io.file_exists("created")
PRINTLN io.file_delete("abc.txt"), io.rmdir("copies"), io.file_delete("a b"), io.file_delete("$(touch created)"), io.file_delete("-x"), io.file_delete("missing-handler.doc"), io.file_delete("opened.txt")
