// Files, paths, JSON and the registry from a script.
PRINTLN save_string("first line", "notes.txt")
PRINTLN load_string("notes.txt")
PRINTLN save_string("", "empty.txt"), " ", length(load_string("empty.txt"))
PRINTLN extension("a/b/c.tar.gz"), " ", basename("a/b/c.txt"), " ", dirname("a/b/c.txt")
PRINTLN load_string("no-such-file.txt"), "|"
VAR doc[] = json("{\"name\": \"kiosk\", \"size\": 3, \"ratio\": 0.5, \"tags\": [\"a\", \"b\"]}")
PRINTLN doc["name"], " ", doc["size"], " ", doc["ratio"]
PRINTLN registry_write("HKEY_CURRENT_USER\\Software\\Quarix\\Count", 5)
PRINTLN registry_read("HKEY_CURRENT_USER\\Software\\Quarix\\Count")
PRINTLN registry_write("HKEY_CURRENT_USER\\Software\\Quarix\\Name", "it's; DROP TABLE")
PRINTLN registry_read("HKEY_CURRENT_USER\\Software\\Quarix\\Name")
PRINTLN registry_read("HKEY_CURRENT_USER\\Software\\Quarix\\Missing"), "|"
PRINTLN registry_write("hkey_current_user\\x\\y", 1)
PRINTLN registry_write("HKEY_CURRENT_USER\\Name", 1)
