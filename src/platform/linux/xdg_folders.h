#pragma once
// The user's folders as the XDG base-directory and user-directory
// conventions name them. Text is UTF-8, as the system gives it.

#include <optional>
#include <string>
#include <string_view>

namespace quarix::platform {

// $HOME, else the home folder of the user's password entry; "" when neither exists.
std::string homeDirectory();
// $XDG_DATA_HOME when it is absolute, else <home>/.local/share; "" without a home.
std::string xdgDataHome();
// $XDG_CONFIG_HOME when it is absolute, else <home>/.config; "" without a home.
std::string xdgConfigHome();
// The first absolute entry of $XDG_DATA_DIRS, else /usr/local/share.
std::string xdgFirstDataDir();

// The folder of a user-directory key ("DESKTOP", "DOCUMENTS", "MUSIC",
// "PICTURES", "VIDEOS", ...): its entry in <config home>/user-dirs.dirs,
// else $XDG_<key>_DIR when absolute, else the home folder.
std::string xdgUserDirectory(std::string_view key);

// The value of XDG_<key>_DIR in the text of a user-dirs.dirs file, with a
// leading $HOME replaced by home; the last valid assignment wins. The file
// is read as data, never run: only a quoted "$HOME/..." or absolute path is
// accepted. Empty when the key has no valid entry.
std::optional<std::string> parseUserDirsEntry(std::string_view fileText, std::string_view key,
                                              std::string_view home);

}  // namespace quarix::platform
