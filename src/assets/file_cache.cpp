/*
 * Fills named cache entries with the whole content of a file, package resource or URL, and mounts
 * packages as names call for them. A caller gets an entry from the process-wide cache, then calls
 * load(), which tries the sources in turn under the entry's lock and stops at the first that
 * yields bytes. Mounting a package goes back through the same cache for the package's own file.
 * Loaded content carries one extra zero byte that size_ does not count.
 */
#include "assets/file_cache.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>

#include "assets/download_cache.h"
#include "assets/package.h"
#include "net/http/http_curl.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/url.h"

namespace quarix {
namespace {

AssetCacheTuningSource tuningSource = nullptr;

// Reads exactly `size` bytes unless the file ends first; the count read.
size_t readAll(int fd, uint8_t* buffer, size_t size) {
  // A read may return fewer bytes than asked, so the loop goes on from done. An interrupted call
  // is repeated, while 0 (end of file) or another error ends it with a short count, which readFile
  // treats as failure.
  size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, buffer + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// The package paths this cache has mounted: each is opened once.
std::mutex mountedMutex;
std::set<std::u16string>& mountedPackagePathKeys() {
  static auto* paths = new std::set<std::u16string>();
  return *paths;
}

// Reads the package file, pins its entry and mounts it; true when mounted.
bool mountPackageFile(const std::u16string& filePath, const std::u16string& packageName, bool prefixNames) {
  {
    // The lock covers only this lookup, so reading and parsing run without it and two threads can
    // both get past the check; the insert below settles which hold is kept. A failed mount records
    // no key.
    std::lock_guard<std::mutex> guard(mountedMutex);
    if (mountedPackagePathKeys().count(packageName) != 0) return true;
  }
  FileCachePointer file = getOrCreateFileEntry(filePath);
  // The mounted package reads from these bytes for the rest of the run.
  file->setPurgeable(false);
  if (!file->load()) return false;
  Qvx* package = openPackage(packageName, file->data(), file->size(), prefixNames, file);
  if (package == nullptr) return false;
  std::lock_guard<std::mutex> guard(mountedMutex);
  // A second thread may have mounted it meanwhile: keep one hold only.
  if (!mountedPackagePathKeys().insert(packageName).second) releasePackage(package);
  return true;
}

}  // namespace

size_t packagePathLength(const std::u16string& name) {
  std::u16string lower = toLowerPath(name);
  size_t qvx = lower.find(u".qvx/");
  size_t qvd = lower.find(u".qvd/");
  // npos is the largest size_t, so a missing extension loses the comparison. For
  // "data/Art.QVX/a.png" the match is at 8 and the result is 12, the length of "data/Art.QVX".
  size_t earliest = qvx < qvd ? qvx : qvd;
  return earliest == std::u16string::npos ? 0 : earliest + 4;
}

bool mountStartPackage(const std::u16string& path) { return mountPackageFile(path, path, false); }

void setAssetCacheTuningSource(AssetCacheTuningSource source) { tuningSource = source; }
AssetCacheTuning currentAssetCacheTuning() { return tuningSource ? tuningSource() : AssetCacheTuning{}; }

FileCacheEntry::FileCacheEntry(std::u16string name) : Entry(std::move(name)) {
  // The parameter has been moved from and hides the method, so this-> is needed to log the stored
  // name.
  logPrintf(21, "%s('%s')", "FileCacheEntry::FileCacheEntry", detail::pathToUtf8(this->name()).c_str());
}

FileCacheEntry::~FileCacheEntry() {
  logPrintf(21, "%s('%s')", "FileCacheEntry::~FileCacheEntry", detail::pathToUtf8(name()).c_str());
}

void FileCacheEntry::release() {
  data_.clear();
  data_.shrink_to_fit();
  size_ = 0;
  stamp_ = -1;
}

bool FileCacheEntry::load() {
  loadLock_.enter();
  bool loaded = isLoaded();
  // Each source runs only if those before it failed. readFile comes last and sets a failure state
  // when it fails, which makes later calls return false at once.
  if (!loaded && state() <= kEntryLoaded) {
    loaded = loadFromDownloadCache() || loadFromPackages() || loadByDownload() || readFile(name());
  }
  loadLock_.leave();
  return loaded;
}

bool FileCacheEntry::loadFromDownloadCache() {
  if (!isUrl(name())) return false;
  std::u16string copy = downloadCache().lookup(name());
  if (copy.empty()) return false;
  if (readFile(copy)) return true;
  setState(kEntryNew);  // the copy went bad: the other sources still count
  return false;
}

bool FileCacheEntry::loadFromPackages() {
  // The path stops at the earliest match, so it holds no further ".qvx/" or ".qvd/" and loading
  // the package's own entry mounts nothing more. A failed mount is ignored: packages already
  // mounted are still searched.
  if (size_t length = packagePathLength(name()); length != 0) {
    // The file is read under the spelling given; only the mount name is caseless.
    std::u16string packagePath = name().substr(0, length);
    mountPackageFile(packagePath, toLowerPath(packagePath), true);
  }
  release();
  std::vector<uint8_t> bytes;
  int64_t stamp = -1;
  if (findPackageResource(name(), bytes, stamp) != 0) return false;
  // The buffer ends in a zero byte that is not content: 6 bytes give a size_ of 5.
  size_ = static_cast<uint32_t>(bytes.size() - 1);
  data_ = std::move(bytes);
  stamp_ = stamp;
  setState(kEntryLoaded);
  return true;
}

bool FileCacheEntry::loadByDownload() {
  if (!isUrl(name())) return false;
  std::vector<uint8_t> body;
  int64_t stamp = -1;
  if (!net::httpDownload(name(), body, stamp)) return false;
  if (body.size() - 1 >= UINT32_MAX) return false;
  size_ = static_cast<uint32_t>(body.size() - 1);
  data_ = std::move(body);
  stamp_ = stamp;
  // Losing the disk copy only costs a download next time.
  std::u16string copy = downloadCache().newFileName();
  // writeFile saves the held fields, so data_, size_ and stamp_ must be set before this.
  if (writeFile(copy)) downloadCache().add(name(), copy);
  setState(kEntryLoaded);
  return true;
}

bool FileCacheEntry::readFile(const std::u16string& path) {
  if (path.empty()) {
    setState(kEntryEmptyName);
    return false;
  }
  std::string file = detail::pathToUtf8(path);
  struct stat status{};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    setState(kEntryCannotOpen);
    return false;
  }
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    setState(kEntryCannotOpen);
    return false;
  }
  // The cache holds sizes in 32 bits; a larger file cannot be held.
  if (static_cast<uint64_t>(status.st_size) >= UINT32_MAX) {
    ::close(fd);
    setState(kEntryShortRead);
    return false;
  }
  size_t size = static_cast<size_t>(status.st_size);
  std::vector<uint8_t> bytes(size + 1, 0);
  size_t got = readAll(fd, bytes.data(), size);
  ::close(fd);
  // A file that shrank after stat ends early; nothing partial is kept, and bytes held earlier go
  // too.
  if (got < size) {
    release();
    setState(kEntryShortRead);
    return false;
  }
  data_ = std::move(bytes);
  size_ = static_cast<uint32_t>(size);
  stamp_ = static_cast<int64_t>(status.st_mtime);
  setState(kEntryLoaded);
  return true;
}

bool FileCacheEntry::writeFile(const std::u16string& path) const {
  if (path.empty()) return false;
  std::string file = detail::pathToUtf8(path);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size_) {
    ssize_t wrote = ::write(fd, data_.data() + done, size_ - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  ::close(fd);
  // A partial copy is removed so that it cannot later be read as the whole content.
  if (done < size_) {
    ::unlink(file.c_str());
    return false;
  }
  if (stamp_ >= 0) {
    // Access and modification times both get the stamp, and readFile takes the modification time
    // back as stamp_.
    timespec times[2] = {{static_cast<time_t>(stamp_), 0}, {static_cast<time_t>(stamp_), 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
  }
  return true;
}

// The state is left alone, so load() on a new entry would still search the sources. The bytes must
// not point into data_, which is overwritten.
void FileCacheEntry::assign(const uint8_t* bytes, uint32_t size, int64_t stamp) {
  data_.assign(bytes, bytes + size);
  data_.push_back(0);
  size_ = size;
  stamp_ = stamp;
}

AssetCache<FileCacheEntry>& fileCache() {
  // Never destroyed: loader threads and late users may outlive static teardown.
  static auto* cache = [] {
    auto* made = new AssetCache<FileCacheEntry>();
    registerAssetCache(made);
    return made;
  }();
  return *cache;
}

FileCachePointer getOrCreateFileEntry(const std::u16string& name) {
  if (FileCachePointer found = fileCache().find(name)) return found;
  return fileCache().insert(name, std::make_shared<FileCacheEntry>(name));
}

}  // namespace quarix
