// The file cache's search order over real sources: a loopback HTTP server,
// package files in temporary folders and the download cache under a
// private XDG_DATA_HOME.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "../common/temp_dir.h"
#include "../net/loopback_server.h"
#include "assets/download_cache.h"
#include "assets/file_cache.h"
#include "assets/package.h"
#include "net/http/http_curl.h"
#include "support/paths.h"

namespace quarix {
namespace {

std::u16string wide(const std::string& text) { return detail::pathFromUtf8(text); }
std::string narrow(const std::u16string& text) { return detail::pathToUtf8(text); }

// The download cache lives under XDG_DATA_HOME: a private one for this run.
const std::string& dataHome() {
  // The lambda runs once, at the first call, so the tests of this process share one folder and the
  // variable is set a single time.
  static const std::string home = [] {
    // mkdtemp overwrites the six X characters in place, which is why the pattern is a writable
    // local string.
    std::string pattern = (std::filesystem::temp_directory_path() / "quarix-data-XXXXXX").string();
    // If no folder can be made, the variable still points away from the user's own data folder.
    std::string made = mkdtemp(pattern.data()) ? pattern : std::string("/nonexistent");
    ::setenv("XDG_DATA_HOME", made.c_str(), 1);
    return made;
  }();
  return home;
}

// A fresh entry for the name: whatever the cache held for it goes first.
FileCachePointer freshEntry(const std::u16string& name) {
  // An entry keeps its first result, loaded or failed. Without the removal a test would get that
  // earlier answer instead of a new search.
  fileCache().remove(name);
  return getOrCreateFileEntry(name);
}

// Call it on a loaded entry only. The size leaves out the zero byte that follows the data, so the
// text ends where the file does.
std::string textOf(const FileCachePointer& entry) {
  return std::string(reinterpret_cast<const char*>(entry->data()), entry->size());
}

void writePackage(const std::string& path, const std::vector<std::pair<std::u16string, std::string>>& resources) {
  Qvx package(wide(path));
  for (const auto& [name, text] : resources) {
    package.addPackageResource(0, name, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
  }
  package.removePackageResource(u"-");  // dirty even when empty
  // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper: the
  // calling test carries on.
  ASSERT_TRUE(package.writePackage());
}

class FileCacheSearch : public ::testing::Test {
protected:
  // The fixture is built before each test body, so the private folder is in place before the test
  // asks for a download.
  FileCacheSearch() { dataHome(); }
  // Asked past the file cache, which would keep the first answer.
  int requests() {
    // Returns -1 when the server cannot be asked. Reading the count does not raise it: the URL
    // test calls this several times and still expects exactly one more request per real download.
    std::vector<uint8_t> body;
    int64_t stamp = -1;
    if (!net::httpDownload(wide(server.url("/count")), body, stamp)) return -1;
    return std::atoi(reinterpret_cast<const char*>(body.data()));
  }
  // Must stay above `server`: members are built in declaration order, and the server is given this
  // folder's path.
  test::TempDir dir;
  test::LoopbackServer server{dir.path()};
};

TEST_F(FileCacheSearch, PackagePathMountsThePackageUnderItsCaselessName) {
  std::filesystem::create_directories(dir.file("Media"));
  writePackage(dir.file("Media/Pics.QVX"), {{u"Img/One.txt", "one from the package"}});
  // The path of the package keeps its real spelling, while the part inside it differs in case and
  // uses a backslash; only the inner part is free to differ before the package is mounted.
  const std::u16string name = wide(dir.file("Media/Pics.QVX")) + u"/IMG\\one.TXT";
  FileCachePointer entry = freshEntry(name);
  ASSERT_TRUE(entry->load()) << "the package file is read under its own spelling";
  EXPECT_EQ(textOf(entry), "one from the package");
  EXPECT_EQ(entry->data()[entry->size()], 0);

  FileCachePointer packageEntry = getOrCreateFileEntry(wide(dir.file("Media/Pics.QVX")));
  EXPECT_FALSE(packageEntry->purgeable()) << "the mounted package's bytes are pinned";
  std::vector<std::u16string> mounted = mountedPackagePaths();
  // Mounted paths are listed in lower case, so the path is folded before the search.
  EXPECT_NE(std::find(mounted.begin(), mounted.end(), toLowerPath(wide(dir.file("Media/Pics.QVX")))), mounted.end());

  // On a case-sensitive disk this spelling names no file. It is found because the load above has
  // already mounted the package.
  FileCachePointer other = freshEntry(wide(dir.file("media/pics.qvx")) + u"/img/one.txt");
  EXPECT_TRUE(other->load()) << "any spelling of a mounted package's path finds it";
}

TEST_F(FileCacheSearch, MountedPackageWinsOverTheDisk) {
  test::writeFile(dir.file("shadowed.txt"), "from the disk");
  const std::u16string diskName = wide(dir.file("shadowed.txt"));
  // The resource is named by the full disk path, so the package and the disk both offer the same
  // name. This works because the start package's names are taken as they stand, without a prefix.
  writePackage(dir.file("start.qvx"), {{diskName, "from the package"}});
  ASSERT_TRUE(mountStartPackage(wide(dir.file("start.qvx"))));
  FileCachePointer entry = freshEntry(diskName);
  ASSERT_TRUE(entry->load());
  EXPECT_EQ(textOf(entry), "from the package");
  EXPECT_FALSE(mountStartPackage(wide(dir.file("no-such.qvx"))));
}

TEST_F(FileCacheSearch, DiskStates) {
  test::writeFile(dir.file("plain.txt"), "plain");
  FileCachePointer present = freshEntry(wide(dir.file("plain.txt")));
  ASSERT_TRUE(present->load());
  EXPECT_EQ(textOf(present), "plain");
  FileCachePointer missing = freshEntry(wide(dir.file("missing.txt")));
  EXPECT_FALSE(missing->load());
  EXPECT_EQ(missing->state(), kEntryCannotOpen);
  FileCachePointer unnamed = freshEntry(u"");
  EXPECT_FALSE(unnamed->load());
  EXPECT_EQ(unnamed->state(), kEntryEmptyName);
  FileCachePointer badPackage = freshEntry(wide(dir.file("none.qvx")) + u"/x.txt");
  EXPECT_FALSE(badPackage->load()) << "a package that is not there: the name is tried on disk and fails";
}

TEST_F(FileCacheSearch, UrlIsDownloadedOnceThenReadFromItsCopy) {
  QUARIX_REQUIRE_SERVER(server);
  test::writeFile(dir.file("remote.txt"), "remote bytes");
  const std::u16string url = wide(server.url("/file/remote.txt"));
  int before = requests();

  FileCachePointer first = freshEntry(url);
  ASSERT_TRUE(first->load());
  EXPECT_EQ(textOf(first), "remote bytes");
  EXPECT_EQ(first->stamp(), 1445412480) << "the server's Last-Modified";
  // lookup() gives the path of the local copy, or an empty string when there is none.
  std::u16string copy = downloadCache().lookup(url);
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(test::readFile(narrow(copy)), "remote bytes");
  EXPECT_TRUE(first->load()) << "a second load of a loaded entry does nothing";
  EXPECT_EQ(requests(), before + 1);

  // This drops the entry in memory but not the copy on disk, so the load has to go through the
  // download cache.
  FileCachePointer second = freshEntry(url);
  ASSERT_TRUE(second->load());
  EXPECT_EQ(textOf(second), "remote bytes");
  EXPECT_EQ(second->stamp(), 1445412480) << "the copy carries the server's time";
  EXPECT_EQ(requests(), before + 1) << "the copy served it: no request";

  // A second object over the same folder knows only what has been written there, so this shows
  // that the record is saved while the first cache is still in use.
  DownloadCache reread(DownloadCache::InDirectory{}, downloadCache().directory());
  EXPECT_EQ(reread.lookup(url), copy) << "the index on disk already knows the copy";

  // Only the file goes; the index still has its record. The next load must notice that the copy is
  // gone and not rely on the record.
  std::filesystem::remove(narrow(copy));
  FileCachePointer third = freshEntry(url);
  ASSERT_TRUE(third->load());
  EXPECT_EQ(requests(), before + 2) << "a gone copy is downloaded again";
  std::u16string replacement = downloadCache().lookup(url);
  EXPECT_FALSE(replacement.empty()) << "and the new copy replaces the record";
  EXPECT_NE(replacement, copy);

  FileCachePointer failing = freshEntry(wide(server.url("/status/404")));
  EXPECT_FALSE(failing->load());
}

TEST_F(FileCacheSearch, PackageFromAUrlIsMountedAndConfined) {
  QUARIX_REQUIRE_SERVER(server);
  writePackage(dir.file("remote.qvx"), {{u"doc.txt", "remote resource"}});
  const std::u16string base = wide(server.url("/file/remote.qvx"));
  FileCachePointer entry = freshEntry(base + u"/doc.txt");
  ASSERT_TRUE(entry->load());
  EXPECT_EQ(textOf(entry), "remote resource");
  // Counted after the first load, so the request that fetched the package is not part of the
  // comparison.
  int after = requests();
  // The file cache ignores case, so freshEntry also drops the entry made for doc.txt, and the load
  // has to search again.
  FileCachePointer again = freshEntry(base + u"/DOC.TXT");
  ASSERT_TRUE(again->load());
  EXPECT_EQ(requests(), after) << "the mounted package answers without a request";
}

}  // namespace
}  // namespace quarix
