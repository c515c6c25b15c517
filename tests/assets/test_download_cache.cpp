/*
 * Checks that the download cache keeps its map of URLs to copied files in step with its folder and
 * with the .index file stored there. Index bytes are either built by hand, to show what survives
 * damaged input, or written by one cache and read back by another or by the decoder itself. The
 * cache folder sits one level below a temporary directory, which leaves room for files the cache
 * must not touch.
 */
#include "assets/download_cache.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "../common/temp_dir.h"
#include "assets/download_index.h"
#include "support/paths.h"

namespace quarix {
namespace {

std::u16string wide(const std::string& text) { return detail::pathFromUtf8(text); }
std::string narrow(const std::u16string& text) { return detail::pathToUtf8(text); }

// Index bytes written by hand: big-endian words and texts.
struct IndexBytes {
  std::string bytes;
  // Appends the highest byte first: word(2) adds 00 00 00 02. Returning the object lets calls be
  // chained.
  IndexBytes& word(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    return *this;
  }
  // The length prefix counts bytes, not characters: text("ab") adds 00 00 00 02 61 62.
  IndexBytes& text(const std::string& value) {
    word(static_cast<uint32_t>(value.size()));
    bytes += value;
    return *this;
  }
  // The two closing words are part of an entry; without them the next entry would be read from the
  // wrong offset.
  IndexBytes& entry(const std::string& url, const std::string& path) { return text(url).text(path).word(0).word(0); }
};

struct CacheFolder {
  test::TempDir dir;
  // Built from dir, so dir must be declared first. The slash at the end matters because copy and
  // index append names directly.
  std::string folder = dir.file("cache") + "/";
  std::string copy(const std::string& suffix) const { return folder + "quarix_" + suffix; }
  void index(const std::string& bytes) const {
    std::filesystem::create_directories(folder);
    test::writeFile(folder + ".index", bytes);
  }
};

TEST(DownloadIndex, HandMadeFixtures) {
  struct Row {
    const char* reason;
    std::string index;
    size_t entries;
  };
  CacheFolder cache;
  std::filesystem::create_directories(cache.folder);
  const std::string good = cache.copy("abcdefghijklmn0");
  const std::string other = cache.copy("ABCDEFGHIJKLMN9");
  test::writeFile(good, "a");
  test::writeFile(other, "b");
  // Decoding keeps the entries completed before the damage, whatever the count says: a count of 3
  // followed by one whole entry and a lone URL gives 1. The name with a dot is 15 characters long
  // like the good ones, so its length is not what rules it out.
  const Row rows[] = {
      {"an empty file", "", 0},
      {"a count of 0", IndexBytes().word(0).bytes, 0},
      {"two good entries", IndexBytes().word(2).entry("http://a/1", good).entry("http://a/2", other).bytes, 2},
      {"damaged after the first entry keeps it", IndexBytes().word(3).entry("http://a/1", good).text("http://a/2").bytes, 1},
      {"a count larger than the file", IndexBytes().word(0xFFFFFFFF).entry("http://a/1", good).bytes, 1},
      {"a text length past the end", IndexBytes().word(1).word(0x7FFFFFFF).bytes, 0},
      {"a path outside the folder is dropped", IndexBytes().word(1).entry("http://a/1", "/etc/passwd").bytes, 0},
      {"a path that climbs out is dropped",
       IndexBytes().word(1).entry("http://a/1", cache.folder + "quarix_../../../xx").bytes, 0},
      {"a name of 14 characters is dropped", IndexBytes().word(1).entry("http://a/1", cache.copy("abcdefghijklmn")).bytes, 0},
      {"a name with a dot is dropped", IndexBytes().word(1).entry("http://a/1", cache.copy("abcdefghijklm.n")).bytes, 0},
  };
  for (const Row& row : rows) {
    cache.index(row.index);
    DownloadCache loaded(DownloadCache::InDirectory{}, wide(cache.folder));
    EXPECT_EQ(loaded.size(), row.entries) << row.reason;
  }
}

TEST(DownloadCache, IndexIsWrittenOnEveryAddAndSurvivesTheProcess) {
  CacheFolder folder;
  const std::u16string url = u"http://example.test/\u00e9t\u00e9.png";
  std::u16string copy;
  {
    DownloadCache cache(DownloadCache::InDirectory{}, wide(folder.folder));
    copy = cache.newFileName();
    test::writeFile(narrow(copy), "bytes");
    cache.add(url, copy);
  }
  // The first cache is gone by now, so the URL can come only from the index on disk.
  DownloadCache reopened(DownloadCache::InDirectory{}, wide(folder.folder));
  EXPECT_EQ(reopened.lookup(url), copy) << "characters above U+00FF survive as UTF-8";
  EXPECT_TRUE(std::filesystem::exists(narrow(copy))) << "copies are kept when the cache goes";
}

TEST(DownloadCache, AGoneCopyIsReplacedAndLeftOutOfTheIndex) {
  CacheFolder folder;
  DownloadCache cache(DownloadCache::InDirectory{}, wide(folder.folder));
  std::u16string first = cache.newFileName();
  test::writeFile(narrow(first), "1");
  cache.add(u"http://x/a", first);
  std::u16string second = cache.newFileName();
  test::writeFile(narrow(second), "2");
  cache.add(u"http://x/a", second);
  EXPECT_EQ(cache.lookup(u"http://x/a"), first) << "a URL keeps its first copy while it exists";

  std::filesystem::remove(narrow(first));
  EXPECT_EQ(cache.lookup(u"http://x/a"), u"") << "a copy that has gone is no copy";
  cache.add(u"http://x/a", second);
  EXPECT_EQ(cache.lookup(u"http://x/a"), second) << "and the next copy replaces it";

  std::u16string lost = cache.newFileName();
  test::writeFile(narrow(lost), "3");
  cache.add(u"http://x/b", lost);
  // Deleted without telling the cache, so writeIndex has to check the disk itself to leave the
  // entry out.
  std::filesystem::remove(narrow(lost));
  ASSERT_EQ(cache.writeIndex(), 0);
  std::string index = test::readFile(folder.folder + ".index");
  DownloadIndexEntries entries;
  // Decoded directly, because opening another cache could drop the missing entry on loading and
  // hide that it was written.
  decodeDownloadIndex(reinterpret_cast<const uint8_t*>(index.data()), index.size(), entries);
  ASSERT_EQ(entries.size(), 1u) << "the count matches the entries whose file exists";
  EXPECT_EQ(entries[0].first, u"http://x/a");
}

TEST(DownloadCache, NewNamesAreFreshLettersAndDigits) {
  CacheFolder folder;
  DownloadCache cache(DownloadCache::InDirectory{}, wide(folder.folder));
  for (int round = 0; round < 200; ++round) {
    std::u16string name = cache.newFileName();
    ASSERT_TRUE(cache.isCopyName(name)) << narrow(name);
    ASSERT_FALSE(std::filesystem::exists(narrow(name)));
    // Leaves the name taken, so a later round that got it again would fail the check above.
    test::writeFile(narrow(name), "");
  }
}

TEST(DownloadCache, ClearDeletesOnlyItsOwnCopies) {
  CacheFolder folder;
  std::filesystem::create_directories(folder.folder);
  const std::string own = folder.copy("aaaaaaaaaaaaaaa");
  const std::string bystander = folder.dir.file("precious.txt");
  test::writeFile(own, "x");
  test::writeFile(bystander, "keep me");
  // The index names a file above the cache folder, and clear must not follow it there.
  folder.index(IndexBytes().word(2).entry("http://a/1", own).entry("http://a/2", bystander).bytes);
  DownloadCache cache(DownloadCache::InDirectory{}, wide(folder.folder));
  cache.clear();
  EXPECT_FALSE(std::filesystem::exists(own));
  EXPECT_TRUE(std::filesystem::exists(bystander)) << "a name from the index never leads outside the cache";
  EXPECT_EQ(cache.size(), 0u);
}

TEST(DownloadCache, UnwritableFolderIsLoggedNotFatal) {
  CacheFolder folder;
  std::filesystem::create_directories(folder.folder);
  // A directory occupying the temporary file's name blocks the write even for a user whom
  // permission bits do not stop.
  std::filesystem::create_directories(folder.folder + ".index.writing");  // the replacement cannot be made
  DownloadCache cache(DownloadCache::InDirectory{}, wide(folder.folder));
  EXPECT_EQ(cache.writeIndex(), -1);
  std::u16string copy = cache.newFileName();
  test::writeFile(narrow(copy), "x");
  cache.add(u"http://a/1", copy);
  EXPECT_EQ(cache.lookup(u"http://a/1"), copy) << "the map stays usable";
}

}  // namespace
}  // namespace quarix
