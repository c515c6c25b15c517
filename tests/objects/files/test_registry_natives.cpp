/*
 * Tests a registry kept in a per-user file and addressed by Windows-style paths, in which the text
 * after the last backslash names the value and the rest names the key. The fixture points
 * XDG_CONFIG_HOME at a fresh directory before a test touches the store, so tests share no values
 * and leave the user's own configuration alone. Values are written through the natives, or with
 * registryStoreValue where a test needs a particular type and byte layout, and registryRead gives
 * them back as text. The last test uses forked processes to write to one store together.
 */
#include "objects/files/registry_natives.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "test_helpers.h"
#include "test_log_capture.h"

namespace quarix {
namespace {

using test::str;
using test::utf8;

class RegistryNativesTest : public ::testing::Test {
protected:
  void SetUp() override {
    gcInit();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv runs, because the pointer from getenv may not stay valid once the
    // environment changes.
    saved_ = old ? old : "";
    // An unset variable and an empty one both leave saved_ empty; this flag lets TearDown tell
    // them apart.
    hadValue_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadValue_) {
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Relies on the map's integer keys running from 0 without gaps, since it looks up each index
  // below the count.
  static std::string list(const MapHandle* map) {
    if (map == nullptr) return "<no map>";
    std::string text;
    for (int32_t key = 0; key < integerKeyCount(map); ++key) {
      text += "[" + utf8(static_cast<const ScriptString*>(findCell(map, key)->pointer)) + "]";
    }
    return text;
  }

  test::TempDir dir_;
  std::string saved_;
  bool hadValue_ = false;
};

TEST_F(RegistryNativesTest, WriteAndReadBack) {
  ASSERT_TRUE(registryWriteNumber(str("HKEY_CURRENT_USER\\Software\\App\\Count"), 5));
  EXPECT_EQ(utf8(registryRead(str("HKEY_CURRENT_USER\\Software\\App\\Count"))), "5");
  ASSERT_TRUE(registryWriteNumber(str("HKEY_CURRENT_USER\\Software\\App\\Count"), -7));
  EXPECT_EQ(utf8(registryRead(str("HKEY_CURRENT_USER\\software\\APP\\count"))), "-7")
      << "names compare without case";
  ASSERT_TRUE(registryWriteString(str("HKEY_CURRENT_USER\\Software\\App\\Name"), str("h\xC3\xA9")));
  EXPECT_EQ(utf8(registryRead(str("HKEY_CURRENT_USER\\Software\\App\\Name"))), "h\xC3\xA9");
  EXPECT_EQ(registryRead(str("HKEY_CURRENT_USER\\Software\\App\\Missing")), nullptr);
  EXPECT_EQ(registryRead(str("HKEY_CURRENT_USER\\Software\\Nope\\Name")), nullptr);
  EXPECT_EQ(utf8(registryRead(str("HKEY_LOCAL_MACHINE\\Software\\App\\Name"))), "") << "roots are separate";
  EXPECT_NE(test::readFile(registryStorePath()).size(), 0u) << "one SQLite file under the config home";
}

TEST_F(RegistryNativesTest, HostileNamesAreData) {
  // The quotes would end an SQL literal if the name were pasted into a statement; reading the
  // value back under the same name shows it was stored as plain text.
  const char* name = "HKEY_CURRENT_USER\\Software\\x'); DROP TABLE registry_values; --\\v'\"";
  ASSERT_TRUE(registryWriteString(str(name), str("kept")));
  EXPECT_EQ(utf8(registryRead(str(name))), "kept");
}

TEST_F(RegistryNativesTest, EnumListsSubKeysThenValues) {
  registryWriteNumber(str("HKEY_CURRENT_USER\\Software\\App\\Beta"), 1);
  registryWriteNumber(str("HKEY_CURRENT_USER\\Software\\App\\Sub\\Deep\\X"), 1);
  registryWriteNumber(str("HKEY_CURRENT_USER\\Software\\App\\Other\\Y"), 1);
  registryWriteString(str("HKEY_CURRENT_USER\\Software\\App\\"), str("default"));
  registryWriteNumber(str("HKEY_CURRENT_USER\\Software\\App\\alpha"), 1);
  // Sub keys come first and end in a backslash, and "Sub" is listed though only a key below it
  // holds a value. The empty brackets are the default value, whose name is empty. Sorting ignores
  // case: by character code "Beta" would precede "alpha".
  EXPECT_EQ(list(registryEnum(str("HKEY_CURRENT_USER\\Software\\App\\"))), "[Other\\][Sub\\][][alpha][Beta]");
  EXPECT_EQ(list(registryEnum(str("HKEY_CURRENT_USER\\Software\\App\\Sub\\ignored"))), "[Deep\\]")
      << "the value name is not used";
  EXPECT_EQ(registryEnum(str("HKEY_CURRENT_USER\\Software\\Missing\\")), nullptr);
  EXPECT_EQ(utf8(registryRead(str("HKEY_CURRENT_USER\\Software\\App\\"))), "default") << "the default value";
}

TEST_F(RegistryNativesTest, ValueTypes) {
  RegistryPath path;
  ASSERT_TRUE(parseRegistryPath(u"HKEY_CURRENT_USER\\T\\multi", &path));
  // The explicit length keeps the zero bytes. In UTF-16 units this is "a", 0, "b", 0, 0: each
  // string has its terminator and a last zero ends the list. Reading joins the strings with
  // newlines.
  registryStoreValue(path, kRegistryMultiSz, std::string("a\0\0\0b\0\0\0\0\0", 10));
  EXPECT_EQ(utf8(registryRead(str("HKEY_CURRENT_USER\\T\\multi"))), "a\nb");
  path.value = "q";
  // Little-endian bytes of 2^63 - 1, the largest signed 64-bit number.
  registryStoreValue(path, kRegistryQword, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8));
  EXPECT_EQ(utf8(registryRead(str("HKEY_CURRENT_USER\\T\\q"))), "9223372036854775807");
  path.value = "bin";
  registryStoreValue(path, 3, "xyz");
  // Started after the stores, so it captures only what the read reports.
  test::LogCapture log;
  EXPECT_EQ(registryRead(str("HKEY_CURRENT_USER\\T\\bin")), nullptr);
  EXPECT_NE(log.text().find("Unsupported type for registry key 'HKEY_CURRENT_USER\\T\\bin'"), std::string::npos);
}

// Root names must match in case, unlike the key and value names below them, and a path needs a key
// between root and value name. The two refusals are logged differently: only the second message
// ends in a full stop, which the newline in the searched text pins down.
TEST_F(RegistryNativesTest, RefusedPaths) {
  test::LogCapture log;
  EXPECT_FALSE(registryWriteNumber(str("hkey_current_user\\x\\y"), 1));
  EXPECT_FALSE(registryWriteNumber(str("HKEY_CURRENT_USER\\Name"), 1));
  EXPECT_FALSE(registryWriteNumber(nullptr, 1));
  const std::string text = log.text();
  EXPECT_NE(text.find("Invalid registry key 'hkey_current_user\\x\\y'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Invalid registry key 'HKEY_CURRENT_USER\\Name'.\n"), std::string::npos) << text;
}

// Engines of one user write the store at the same time: every write lands
// (each waits for the others), and the store is the user's alone.
TEST_F(RegistryNativesTest, ConcurrentWritersLoseNothingAndTheStoreIsPrivate) {
  constexpr int kWriters = 8;
  constexpr int kWritesEach = 40;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    // Within this test the parent does not use the store until all writers are done, since an open
    // SQLite connection must not be carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failed = 0;
      for (int i = 0; i < kWritesEach; ++i) {
        const std::string path = "HKEY_CURRENT_USER\\Load\\w" + std::to_string(writer) + "\\v" + std::to_string(i);
        // The value encodes its writer and index, so a mixed-up write is noticed too: writer 3 at
        // index 7 stores 3007.
        if (!registryWriteNumber(str(path.c_str()), writer * 1000 + i)) ++failed;
      }
      // Ends the child on the spot; returning would let it carry on with the parent's test run and
      // fixture teardown.
      _exit(failed == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, so a writer killed by a signal fails
    // here as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer saw a failed write";
  }
  int missing = 0;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kWritesEach; ++i) {
      const std::string path = "HKEY_CURRENT_USER\\Load\\w" + std::to_string(writer) + "\\v" + std::to_string(i);
      if (utf8(registryRead(str(path.c_str()))) != std::to_string(writer * 1000 + i)) ++missing;
    }
  }
  EXPECT_EQ(missing, 0);

  struct stat file{};
  struct stat folder{};
  const std::string store = registryStorePath();
  ASSERT_EQ(::stat(store.c_str(), &file), 0);
  ASSERT_EQ(::stat(store.substr(0, store.rfind('/')).c_str(), &folder), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace quarix
