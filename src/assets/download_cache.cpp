/*
 * Maps URLs to local files in one folder and carries that map from one run to the next through an
 * index file. Opening the folder loads the index into map_; lookup answers from the map but checks
 * the disk too, and add and clear change the map and then rewrite the index. Nothing here fills a
 * copy with data: a caller gets a name from newFileName, writes the file itself and then reports
 * it through add. One mutex guards the map, and it is recursive because add and clear still hold
 * it when writeIndex locks it again.
 */
#include "assets/download_cache.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "assets/download_index.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/random_bytes.h"
#include "support/special_folders.h"

namespace quarix {
namespace {

constexpr char16_t kNameTable[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The 26 + 26 + 10 characters without the terminating null, which the array also holds. The table
// may hold only what isAsciiAlphanumeric accepts, or isCopyName would refuse names made by
// newFileName.
constexpr size_t kNameTableSize = 62;
constexpr std::u16string_view kCopyPrefix = u"quarix_";
// Used both to make names and to recognise them: after a change, readIndex drops the copies
// recorded under names of the old length.
constexpr size_t kRandomCharacters = 15;

std::string utf8(const std::u16string& text) { return detail::pathToUtf8(text); }

bool exists(const std::u16string& path) {
  struct stat status{};
  return ::stat(utf8(path).c_str(), &status) == 0;
}

bool isAsciiAlphanumeric(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

// Fails when the file ends before `size` bytes, for example when it shrank after the caller
// measured it. On failure errno is left set for the caller's log message.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.resize(size);
  size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, bytes.data() + done, size - done);
    // An interrupted read has transferred nothing and is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  // Reaching the end of the file does not set errno, so EIO stands in when there is no other
  // reason to report.
  errno = done == size ? 0 : (errno != 0 ? errno : EIO);
  return done == size;
}

}  // namespace

DownloadCache::DownloadCache(const std::u16string& subPath) {
  openDirectory(specialFolder(kFolderAppData) + u"/" + subPath);
}

DownloadCache::DownloadCache(InDirectory, const std::u16string& directory) { openDirectory(directory); }

void DownloadCache::openDirectory(std::u16string directory) {
  directory_ = toForwardSlashes(directory);
  // The closing slash is part of directory_ because names are appended to it directly and
  // isCopyName compares it as a plain prefix.
  if (directory_.empty() || directory_.back() != u'/') directory_ += u'/';
  makeDirectories(directory_.substr(0, directory_.size() - 1));
  // What the user downloaded is nobody else's business.
  ::chmod(utf8(directory_).c_str(), 0700);
  // The result is ignored: a new folder has no index yet, and the map then just stays empty.
  readIndex();
}

std::u16string DownloadCache::indexPath() const { return directory_ + u".index"; }

// Compares text only and does not look at the disk. The exact length and the letters-and-digits
// rule leave no room for a further slash or "..", so an accepted path lies directly in the folder.
bool DownloadCache::isCopyName(const std::u16string& path) const {
  if (path.size() != directory_.size() + kCopyPrefix.size() + kRandomCharacters) return false;
  if (path.compare(0, directory_.size(), directory_) != 0) return false;
  if (path.compare(directory_.size(), kCopyPrefix.size(), kCopyPrefix) != 0) return false;
  for (size_t index = directory_.size() + kCopyPrefix.size(); index < path.size(); ++index) {
    if (!isAsciiAlphanumeric(path[index])) return false;
  }
  return true;
}

std::u16string DownloadCache::lookup(const std::u16string& url) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto found = map_.find(url);
  if (found == map_.end()) return {};
  // An entry whose file has gone stays in the map; add sees the missing file and puts the new path
  // in its place.
  return exists(found->second) ? found->second : std::u16string();
}

void DownloadCache::add(const std::u16string& url, const std::u16string& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto [position, added] = map_.try_emplace(url, path);
  if (!added) {
    // Nothing changes in the map here, so the index is not rewritten.
    if (position->second == path || exists(position->second)) return;
    position->second = path;  // the first copy has gone: the new one takes its place
  }
  writeIndex();
}

// Only chooses a name and creates nothing, so the name is not reserved: until the caller creates
// the file, the exists test cannot see that it was given out.
std::u16string DownloadCache::newFileName() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  for (;;) {
    uint8_t bytes[kRandomCharacters];
    randomBytes(kRandomCharacters, bytes);
    std::u16string name = directory_ + std::u16string(kCopyPrefix);
    // The remainder picks the character: byte 200 gives 200 % 62 = 14, which is 'o'.
    for (uint8_t byte : bytes) name += kNameTable[byte % kNameTableSize];
    if (!exists(name)) return name;
  }
}

int DownloadCache::writeIndex() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::map<std::u16string, std::u16string> present;
  // Entries whose file has gone are left out of the index but stay in map_, so size() may be
  // larger than the number of entries written.
  for (const auto& [url, path] : map_) {
    if (exists(path)) present.emplace(url, path);
  }
  std::vector<uint8_t> bytes = encodeDownloadIndex(present);
  std::u16string index = indexPath();
  // Written beside the index and renamed over it: a reader never sees half a file.
  std::string temporary = utf8(index) + ".writing";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    logPrintf(kLogWarning, "error opening '%s' for writing, (%s)", utf8(index).c_str(), std::strerror(errno));
    return -1;
  }
  ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
  // Saved at once, because close may overwrite errno before the message is logged.
  int writeError = errno;
  // A short write counts as a failure, so a truncated temporary file is never renamed over the
  // good index.
  bool complete = wrote == static_cast<ssize_t>(bytes.size());
  // Some file systems report a failed write only at close, so this must be checked before the
  // rename.
  if (::close(fd) != 0 && complete) {
    complete = false;
    writeError = errno;
  }
  if (complete && std::rename(temporary.c_str(), utf8(index).c_str()) != 0) {
    complete = false;
    writeError = errno;
  }
  if (!complete) {
    logPrintf(kLogWarning, "error writing to '%s', (%s)", utf8(index).c_str(),
              std::strerror(writeError != 0 ? writeError : EIO));
    std::remove(temporary.c_str());
    return -1;
  }
  return 0;
}

int DownloadCache::readIndex() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::u16string index = indexPath();
  struct stat status{};
  // Without an index the map is left as it was. Past this point it is emptied first, so a later
  // failure leaves it empty.
  if (::stat(utf8(index).c_str(), &status) != 0) return -1;
  map_.clear();
  // An empty file counts as an index without entries; the decoder would throw on it, as it needs
  // four bytes for the count.
  if (status.st_size == 0) return 0;
  // This descriptor is closed unused, since readWholeFile opens the file by itself; the attempt
  // lets an open failure be logged apart from a read failure.
  int fd = ::open(utf8(index).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    logPrintf(kLogWarning, "error opening '%s' for reading, (%s)", utf8(index).c_str(), std::strerror(errno));
    return -1;
  }
  ::close(fd);
  std::vector<uint8_t> bytes;
  if (!readWholeFile(utf8(index), bytes, static_cast<size_t>(status.st_size))) {
    logPrintf(kLogWarning, "error reading '%s', (%s)", utf8(index).c_str(), std::strerror(errno));
    return -1;
  }
  DownloadIndexEntries entries;
  try {
    decodeDownloadIndex(bytes.data(), bytes.size(), entries);
  } catch (const std::runtime_error& error) {
    // A damaged index keeps the entries read before the damage.
    logPrintf(kLogWarning, "error reading '%s', (%s)", utf8(index).c_str(), error.what());
  }
  for (auto& [url, path] : entries) {
    // The index is outside data: only names this cache makes are trusted.
    if (url.empty() || !isCopyName(path)) continue;
    // If a URL occurs twice in the file, its first pair wins.
    map_.try_emplace(std::move(url), std::move(path));
  }
  return 0;
}

void DownloadCache::clear() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  for (const auto& [url, path] : map_) {
    // add accepts any path, so the name is checked again before the file is deleted.
    if (path.empty() || !isCopyName(path)) continue;
    logPrintf(kLogInfo, "Removing '%s' from http cache.", utf8(path).c_str());
    ::unlink(utf8(path).c_str());
  }
  map_.clear();
  writeIndex();
}

size_t DownloadCache::size() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return map_.size();
}

DownloadCache& downloadCache() {
  // Never destroyed: its copies and index outlive the process on purpose.
  static auto* cache = new DownloadCache(u"Tesserae/.quarix_cache");
  return *cache;
}

}  // namespace quarix
