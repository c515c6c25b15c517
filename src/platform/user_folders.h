#pragma once
// The user's folders: home, per-user data and settings, shared data, and
// the named user directories. Text is UTF-8, as the system gives it.

#include <string>
#include <string_view>

namespace quarix::platform {

// The user's home folder; "" when there is none.
std::string homeFolder();
// Where the user's application data lives; "" without a home.
std::string userDataFolder();
// Where the user's settings live; "" without a home.
std::string userConfigFolder();
// The first folder of data shared by all users.
std::string commonDataFolder();

// The folder of a user-directory key ("DESKTOP", "DOCUMENTS", "MUSIC",
// "PICTURES", "VIDEOS", ...); the home folder when the user named none.
std::string userDirectory(std::string_view key);

}  // namespace quarix::platform
