// The cache folder: made private, bounded (the entries used longest ago go
// first), and what dead writers left is cleared.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "../common/temp_dir.h"
#include "compiler/cache/code_cache_store.h"

namespace quarix {
namespace {

// Drives the store through open, save and load, and checks the folder behind its back with stat,
// exists and changed file times. A key is one seed byte repeated, so different seeds give
// different keys, and a seed also leads to the entry's file. The tests age files by hand in place
// of waiting, then let a save trim the folder. Trimming therefore has to be provoked: the bound is
// given at open, and the save comes after the times are set.
CodeCacheKey keyOf(uint8_t seed) {
  CodeCacheKey key{};
  key.fill(seed);
  return key;
}

// Repeats the store's own naming, the key's text and the ending, so a change of the file name
// there has to be made here too.
std::string entryPath(const std::string& folder, uint8_t seed) {
  return folder + "/" + codeCacheKeyText(keyOf(seed)) + ".qxo";
}

void setTime(const std::string& path, time_t seconds) {
  // Access and modification time are set alike, so the order of age is the same by either.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(CodeCacheStore, MakesAPrivateFolderWithItsParents) {
  test::TempDir dir;
  const std::string folder = dir.file("a/b/quarix");
  auto store = CodeCacheStore::open(folder);
  ASSERT_NE(store, nullptr);
  struct stat status{};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_TRUE(store->save(keyOf(1), "body"));
  ASSERT_EQ(::stat(entryPath(folder, 1).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  auto body = store->load(keyOf(1));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->bytes(), "body");
  EXPECT_FALSE(store->load(keyOf(2)));
  // A body read stays as it was read while the entry is written again.
  ASSERT_TRUE(store->save(keyOf(1), "other body"));
  EXPECT_EQ(body->bytes(), "body");
  auto again = store->load(keyOf(1));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->bytes(), "other body");
}

TEST(CodeCacheStore, TheEntriesUsedLongestAgoGoFirst) {
  test::TempDir dir;
  const std::string folder = dir.file("quarix");
  const std::string body(1000, 'c');
  // The bound is counted in whole files, header included, so the limits below are multiples of
  // this size.
  const uint64_t entryBytes = kCodeCacheHeaderSize + body.size();
  {
    // Room for ten entries: the four saves here trim nothing, and the times stay as set.
    auto store = CodeCacheStore::open(folder, 10 * entryBytes);
    ASSERT_NE(store, nullptr);
    for (uint8_t seed = 1; seed <= 4; ++seed) {
      ASSERT_TRUE(store->save(keyOf(seed), body));
      setTime(entryPath(folder, seed), 1000000 + seed);
    }
  }
  // A later engine with a tighter bound: 1 is the oldest but used now.
  auto store = CodeCacheStore::open(folder, 3 * entryBytes);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->load(keyOf(1)));
  // Five entries now stand against a bound of three, so two must go. Entry 1 was renewed by the
  // load, which leaves 2 (time 1000002) and 3 (time 1000003) as the oldest; without the renewal 1
  // and 2 would go.
  ASSERT_TRUE(store->save(keyOf(5), body));
  const bool kept[] = {true, false, false, true, true};
  for (uint8_t seed = 1; seed <= 5; ++seed) {
    EXPECT_EQ(std::filesystem::exists(entryPath(folder, seed)), kept[seed - 1]) << int(seed);
  }
}

TEST(CodeCacheStore, TemporaryFilesOfDeadWritersAreCleared) {
  test::TempDir dir;
  const std::string folder = dir.file("quarix");
  auto store = CodeCacheStore::open(folder, 1);
  ASSERT_NE(store, nullptr);
  test::writeFile(folder + "/.tmp-1-1", "left by a writer that died");
  test::writeFile(folder + "/.tmp-2-1", "being written now");
  test::writeFile(folder + "/notes.txt", "not ours");
  // Only this temporary file is made old; the other keeps the time of its writing just now, and
  // age is what tells them apart.
  setTime(folder + "/.tmp-1-1", 1000000);
  // The bound of one byte: every save trims.
  ASSERT_TRUE(store->save(keyOf(1), "body"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/.tmp-1-1"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/.tmp-2-1"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/notes.txt"));
}

TEST(CodeCacheStore, AFolderOthersMayWriteIsRefused) {
  test::TempDir dir;
  for (mode_t mode : {0777, 0770, 0702}) {
    const std::string folder = dir.file("quarix" + std::to_string(mode));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The mode is set by chmod because mkdir's mode is cut by the umask, which could remove the
    // very write bits under test.
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    EXPECT_EQ(CodeCacheStore::open(folder), nullptr) << std::oct << mode;
  }
  EXPECT_EQ(CodeCacheStore::open("relative/quarix"), nullptr);
}

}  // namespace
}  // namespace quarix
