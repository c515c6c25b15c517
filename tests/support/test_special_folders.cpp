/*
 * Checks which path a folder number gives under a made-up home, and how %NAME% text is expanded.
 * The fixture builds the home in a temporary folder, points HOME at it and unsets the other
 * variables the lookups are tested with. A test then writes a user-dirs.dirs file or sets
 * variables, and only after that asks for a folder. Environment changes go through
 * ScopedEnvironment, which puts the old values back when the test ends, because the environment is
 * shared by the whole process.
 */
#include "support/special_folders.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../common/temp_dir.h"
#include "support/paths.h"

namespace quarix {
namespace {

using test::TempDir;

std::string narrow(std::u16string_view text) { return detail::pathToUtf8(text); }

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
  // A saved nullopt means the variable did not exist before, so it is unset again rather than set
  // to empty text.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  // Sets the variable, or unsets it for nullopt.
  void set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change of a name saves the old value. SetUp unsets XDG_DATA_HOME and a test
    // may set it twice more; saving again would restore a test's value instead of the one from
    // outside.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }

private:
  std::map<std::string, std::optional<std::string>> saved_;
};

constexpr const char* kUserDirVariables[] = {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR",
                                             "XDG_PICTURES_DIR", "XDG_VIDEOS_DIR"};

// A fake home with its own config folder; no XDG variable leaks in from outside.
class SpecialFolders : public ::testing::Test {
protected:
  // The home folder comes before .config because mkdir makes one level at a time. The ASSERTs end
  // the setup early if either is missing, since writeUserDirs needs both.
  void SetUp() override {
    home_ = temp_.path() + "/home";
    ASSERT_EQ(::mkdir(home_.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((home_ + "/.config").c_str(), 0755), 0);
    environment_.set("HOME", home_);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "ProgramW6432"}) {
      environment_.set(name, std::nullopt);
    }
    for (const char* name : kUserDirVariables) environment_.set(name, std::nullopt);
  }

  void writeUserDirs(const std::string& text) { test::writeFile(home_ + "/.config/user-dirs.dirs", text); }
  std::string folder(int32_t kind) { return narrow(specialFolder(kind)); }

  // Members are destroyed in reverse order, so environment_ restores HOME before temp_, whose
  // folder HOME points into, goes away.
  TempDir temp_;
  std::string home_;
  ScopedEnvironment environment_;
};

TEST_F(SpecialFolders, EveryKindFromTheFixture) {
  // Each entry tries another rule: a space in the name, a trailing slash, an absolute path, a
  // relative path and an escaped quote. After C++ unescaping, the last line reads $HOME/V\"ids in
  // the file, and the backslash must be gone from the result.
  writeUserDirs(
      "# written by the desktop's user-dirs tool\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desk top\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Docs/\"\n"
      "XDG_MUSIC_DIR=\"/srv/music\"\n"
      "XDG_PICTURES_DIR=\"relative/ignored\"\n"
      "XDG_VIDEOS_DIR=\"$HOME/V\\\"ids\"\n");
  environment_.set("XDG_DATA_HOME", "/data/home");
  // The relative first entry must be passed over, and the slash after /opt/share dropped, which
  // leaves /opt/share for kind 6.
  environment_.set("XDG_DATA_DIRS", "relative/skipped:/opt/share/:/usr/share");

  struct Row {
    int32_t kind;
    std::string expected;
    const char* why;
  };
  // The kinds are written as plain numbers, which pins the numbering itself, and the rows 16 and
  // -1 step just outside the valid range 0 to 15.
  const Row rows[] = {
      {0, "/data/home", "application data is XDG_DATA_HOME"},
      {1, home_ + "/Docs", "$HOME replaced, trailing slash dropped"},
      {2, "/srv/music", "an absolute entry"},
      {3, home_ + "/V\"ids", "an escaped quote"},
      {4, home_, "a relative entry is refused; the home folder stands in"},
      {5, home_ + "/Desk top", "spaces inside the quotes"},
      {6, "/opt/share", "the first absolute entry of XDG_DATA_DIRS"},
      {7, "", "no shared documents folder"},
      {8, "", "no shared music folder"},
      {9, "", "no shared videos folder"},
      {10, "", "no shared pictures folder"},
      {11, "", "no shared desktop"},
      {12, "", "no system folder"},
      {13, "", "ProgramW6432 is not set: it expands to nothing"},
      {14, "", "no 32-bit program files"},
      {15, "/usr/share/fonts", "the system fonts"},
      {16, "", "beyond the table"},
      {-1, "", "below the table"},
  };
  for (const Row& row : rows) EXPECT_EQ(folder(row.kind), row.expected) << "kind " << row.kind << ": " << row.why;
}

TEST_F(SpecialFolders, DefaultsWithoutXdgSettings) {
  EXPECT_EQ(folder(kFolderAppData), home_ + "/.local/share");
  // The XDG base directory rules give /usr/local/share/ as the first default data folder; the
  // trailing slash is dropped here too.
  EXPECT_EQ(folder(kFolderCommonAppData), "/usr/local/share");
  EXPECT_EQ(folder(kFolderDocuments), home_) << "no user-dirs.dirs and no variable";

  environment_.set("XDG_DATA_HOME", "relative/data");
  EXPECT_EQ(folder(kFolderAppData), home_ + "/.local/share") << "a relative XDG_DATA_HOME is ignored";
}

// The order tested is the file first, then the variable, then the home folder. Music has both a
// file entry and a variable, pictures only a variable, and videos a variable that does not count.
TEST_F(SpecialFolders, VariablesFillWhatTheFileLeavesOut) {
  writeUserDirs("XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
  environment_.set("XDG_MUSIC_DIR", "/env/music");
  environment_.set("XDG_PICTURES_DIR", "/env/pictures");
  environment_.set("XDG_VIDEOS_DIR", "relative/videos");
  EXPECT_EQ(folder(kFolderMusic), home_ + "/Tunes") << "the file wins";
  EXPECT_EQ(folder(kFolderPictures), "/env/pictures");
  EXPECT_EQ(folder(kFolderVideos), home_) << "a relative variable is ignored";
}

TEST_F(SpecialFolders, ConfigHomeFromTheEnvironment) {
  const std::string config = temp_.path() + "/config";
  ASSERT_EQ(::mkdir(config.c_str(), 0755), 0);
  test::writeFile(config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Elsewhere\"\n");
  // A second file in the default place with another answer shows that XDG_CONFIG_HOME replaces
  // ~/.config rather than adding to it.
  writeUserDirs("XDG_DESKTOP_DIR=\"$HOME/NotThisOne\"\n");
  environment_.set("XDG_CONFIG_HOME", config);
  EXPECT_EQ(folder(kFolderDesktop), home_ + "/Elsewhere");
}

TEST_F(SpecialFolders, FileIsUtf8) {
  writeUserDirs("\xEF\xBB\xBFXDG_MUSIC_DIR=\"$HOME/M\xC3\xBAsica\"\n");
  // Compared as UTF-16, without narrow, so that a decoding mistake cannot be undone on the way
  // back. The bytes C3 BA must become the single unit U+00FA.
  EXPECT_EQ(specialFolder(kFolderMusic), detail::pathFromUtf8(home_) + u"/M\u00FAsica")
      << "a byte-order mark before the first entry, a non-ASCII name";
}

TEST_F(SpecialFolders, ProgramFilesFromTheEnvironment) {
  environment_.set("ProgramW6432", "/opt/programs");
  EXPECT_EQ(folder(kFolderProgramFiles), "/opt/programs");
}

TEST(EnvironmentText, Expansion) {
  ScopedEnvironment environment;
  environment.set("QUARIX_TEST_SET", "value");
  environment.set("QUARIX_TEST_UNSET", std::nullopt);
  struct Row {
    std::u16string_view text;
    std::u16string_view expected;
    const char* why;
  };
  const Row rows[] = {
      {u"%QUARIX_TEST_SET%/x", u"value/x", "a set variable"},
      {u"a%QUARIX_TEST_UNSET%b", u"ab", "an unset variable is empty"},
      {u"100%", u"100%", "a lone percent sign"},
      {u"%%", u"%%", "no name"},
      {u"plain", u"plain", "nothing to expand"},
  };
  for (const Row& row : rows) EXPECT_EQ(expandEnvironmentText(row.text), row.expected) << row.why;
  // The value has five characters and the limit is four: the result is empty, not cut to "valu".
  EXPECT_EQ(expandEnvironmentText(u"%QUARIX_TEST_SET%", 4), u"") << "longer than the buffer";
}

}  // namespace
}  // namespace quarix
