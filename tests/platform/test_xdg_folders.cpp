// The user-dirs file is read as data.
#include "platform/linux/xdg_folders.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace quarix::platform {
namespace {

// Each row gives a user-dirs text to parseUserDirsEntry and compares the result with a path or
// with nullopt. The file is shell syntax, but only a leading $HOME is replaced, and by the folder
// passed in, so the result does not depend on the environment of the test run. A value that is
// neither absolute nor based on $HOME counts as no entry.
TEST(UserDirsFile, EntriesAreReadAsData) {
  const std::string home = "/home/u";
  struct Row {
    std::string text;
    std::optional<std::string> expected;
    const char* why;
  };
  const Row rows[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop", "the usual form"},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/u", "the home folder itself"},
      {"XDG_DESKTOP_DIR=$HOME/Bare\n", "/home/u/Bare", "without quotes"},
      {"  XDG_DESKTOP_DIR=\"/abs\"\r\n", "/abs", "indented, CRLF line end"},
      {"XDG_DESKTOP_DIR=\"/first\"\nXDG_DESKTOP_DIR=\"/second\"\n", "/second", "the last assignment wins"},
      {"XDG_DESKTOP_DIR=\"/kept\"\nXDG_DESKTOP_DIR=\"rel\"\n", "/kept", "an invalid later entry is skipped"},
      {"# XDG_DESKTOP_DIR=\"/commented\"\n", std::nullopt, "a comment"},
      {"XDG_DESKTOP_DIR=\"/unterminated\n", std::nullopt, "no closing quote"},
      {"XDG_DESKTOP_DIR=\"$HOMEX/y\"\n", std::nullopt, "another variable is not expanded"},
      {"XDG_DESKTOP_DIR=\"$(echo /x)\"\n", std::nullopt, "commands are never run"},
      {"XDG_DESKTOP_DIRS=\"/other\"\n", std::nullopt, "a longer key"},
      {"XDG_MUSIC_DIR=\"/music\"\n", std::nullopt, "another key"},
      {"", std::nullopt, "an empty file"},
  };
  // The caller passes the bare key "DESKTOP"; the parser itself supplies the XDG_ and _DIR around
  // it.
  for (const Row& row : rows) {
    EXPECT_EQ(parseUserDirsEntry(row.text, "DESKTOP", home), row.expected) << row.why;
  }
  // With an empty home, $HOME/D would become /D, a wrong but absolute path, so the entry is
  // refused instead.
  EXPECT_EQ(parseUserDirsEntry("XDG_DESKTOP_DIR=\"$HOME/D\"\n", "DESKTOP", ""), std::nullopt)
      << "$HOME without a home folder";
}

}  // namespace
}  // namespace quarix::platform
