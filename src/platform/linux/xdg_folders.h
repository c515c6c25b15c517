#pragma once
// The user's folders as the XDG base-directory and user-directory
// conventions name them (platform/user_folders.h):
//   home: $HOME, else the home folder of the user's password entry;
//   user data: $XDG_DATA_HOME when absolute, else <home>/.local/share;
//   user config: $XDG_CONFIG_HOME when absolute, else <home>/.config;
//   common data: the first absolute entry of $XDG_DATA_DIRS, else
//     /usr/local/share;
//   user directory: its entry in <config home>/user-dirs.dirs, else
//     $XDG_<key>_DIR when absolute, else the home folder.

#include <optional>
#include <string>
#include <string_view>

namespace quarix::platform {

// The value of XDG_<key>_DIR in the text of a user-dirs.dirs file, with a
// leading $HOME replaced by home; the last valid assignment wins. The file
// is read as data, never run: only a quoted "$HOME/..." or absolute path is
// accepted. Empty when the key has no valid entry.
std::optional<std::string> parseUserDirsEntry(std::string_view fileText, std::string_view key,
                                              std::string_view home);

}  // namespace quarix::platform
