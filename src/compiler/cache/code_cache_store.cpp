/*
 * Works on the cache folder through one descriptor, opened and checked once, so later calls keep
 * to that same folder even if its path is renamed or replaced. A load maps an entry's file, has
 * the bytes decoded against the key and hands out a shared body that owns the mapping. A save
 * encodes the entry, writes and renames it, then updates a running size total that decides when to
 * trim. Saves hold one mutex, which guards the total, the write switch and the temporary-name
 * counter; loads touch none of these and take no lock.
 */
#include "compiler/cache/code_cache_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "support/log.h"
#include "support/system_heap_threads.h"

namespace quarix {
namespace {

constexpr const char* kEntrySuffix = ".qxo";
constexpr const char* kTemporaryPrefix = ".tmp-";
// Larger files are no entry of ours: nothing is read of them.
constexpr off_t kLargestEntry = off_t{1} << 30;
// A temporary file this old was left by an engine that died while writing.
constexpr time_t kAbandonedSeconds = 600;

// The length test comes first: without it the subtraction would wrap for a text shorter than the
// ending, and substr would throw.
bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string entryName(const CodeCacheKey& key) { return codeCacheKeyText(key) + kEntrySuffix; }

// mkdir -p with 0700 for what it makes; an existing folder is left as it is.
bool makeFolders(const std::string& path) {
  // The search starts at 1 to step over the root slash. For "/home/u/.cache/quarix" the loop tries
  // "/home", "/home/u" and "/home/u/.cache", and the return makes the last one. EEXIST also covers
  // a plain file of that name, which O_DIRECTORY in open() then refuses.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string parent = path.substr(0, slash);
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// A write may take only some of the bytes, so the loop goes on with what is left. A result of zero
// counts as failure, or the loop could spin forever.
bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

struct Listed {
  std::string name;
  uint64_t bytes;
  timespec time;
};

}  // namespace

// A relative value counts as unset. The empty result makes open() return null without logging.
std::string defaultCodeCacheFolder() {
  const char* cacheHome = std::getenv("XDG_CACHE_HOME");
  if (cacheHome != nullptr && cacheHome[0] == '/') return std::string(cacheHome) + "/quarix";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/quarix";
  return {};
}

std::unique_ptr<CodeCacheStore> CodeCacheStore::open(const std::string& folder, uint64_t byteLimit) {
  if (folder.empty() || folder[0] != '/') return nullptr;
  if (!makeFolders(folder)) {
    logPrintf(kLogWarning, "code cache: cannot make the folder '%s' (%s); compiling without the cache.",
              folder.c_str(), std::strerror(errno));
    return nullptr;
  }
  // O_NOFOLLOW refuses a link as the last part of the path only; links among the parents are
  // followed.
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    logPrintf(kLogWarning, "code cache: cannot open the folder '%s' (%s); compiling without the cache.",
              folder.c_str(), std::strerror(errno));
    return nullptr;
  }
  struct stat status{};
  // Checked on the open descriptor, not the path, so the folder tested is the one used later. Mode
  // 0755 passes, as 0755 & 022 is 0; 0775 leaves 020 and is refused.
  if (::fstat(descriptor, &status) != 0 || status.st_uid != ::geteuid() || (status.st_mode & 022) != 0) {
    logPrintf(kLogWarning,
              "code cache: the folder '%s' is owned by another user or writable by others; compiling without the "
              "cache.",
              folder.c_str());
    ::close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<CodeCacheStore>(new CodeCacheStore(folder, descriptor, byteLimit));
}

CodeCacheStore::CodeCacheStore(std::string folder, int descriptor, uint64_t byteLimit)
    : folder_(std::move(folder)), descriptor_(descriptor), byteLimit_(byteLimit) {}

CodeCacheStore::~CodeCacheStore() { ::close(descriptor_); }

// Unmaps the whole file, not just the body's view inside it. Until the last reader lets go, the
// mapping stays valid even if trim() has unlinked the file or a save has replaced it.
CodeCacheBody::~CodeCacheBody() { ::munmap(const_cast<void*>(mapping_), mapped_); }

std::shared_ptr<const CodeCacheBody> CodeCacheStore::load(const CodeCacheKey& key) {
  const std::string name = entryName(key);
  const int file = ::openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return nullptr;
  // Mapped, not read: a read zeroed and then copied as many fresh pages as
  // the entry has, at every warm start.
  struct stat status{};
  void* mapping = MAP_FAILED;
  size_t mapped = 0;
  // The lower bound keeps out files too short for a header, and so also the empty file, which mmap
  // would reject. A file failing these tests leaves MAP_FAILED in place and counts as a miss.
  if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
      status.st_size >= static_cast<off_t>(kCodeCacheHeaderSize) && status.st_size <= kLargestEntry) {
    mapped = static_cast<size_t>(status.st_size);
    // The mapping outlives the descriptor, so the file can be closed below while the body is still
    // in use.
    mapping = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE, file, 0);
  }
  std::shared_ptr<const CodeCacheBody> body;
  if (mapping != MAP_FAILED) {
    const std::string_view bytes(static_cast<const char*>(mapping), mapped);
    if (auto found = decodeCodeCacheEntry(bytes, key)) {
      SystemHeapScope bytesOnly;
      // From here the body owns the mapping and unmaps it in its destructor; when decoding fails
      // nothing owns it, so the other branch must unmap it.
      body = std::make_shared<const CodeCacheBody>(mapping, mapped, *found);
      ::futimens(file, nullptr);  // used now: the last to go when the folder is trimmed
    } else {
      ::munmap(mapping, mapped);
    }
  }
  ::close(file);
  return body;
}

bool CodeCacheStore::save(const CodeCacheKey& key, std::string_view body) {
  std::lock_guard hold(busy_);
  // After one failed write the store stays read-only for the rest of its life, which is also why
  // the failure is logged just once.
  if (!writable_) return false;
  std::string entry;
  {
    SystemHeapScope bytesOnly;
    entry = encodeCodeCacheEntry(key, body);
  }
  // Unique among the engines sharing the folder, even across pid namespaces.
  if (temporaryCount_ == 0 && ::getrandom(&temporaryTag_, sizeof temporaryTag_, 0) != sizeof temporaryTag_) {
    temporaryTag_ = static_cast<uint64_t>(std::time(nullptr));
  }
  const std::string temporary = std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
                                std::to_string(temporaryTag_) + "-" + std::to_string(++temporaryCount_);
  // O_EXCL makes the open fail if the name is already there, so another engine's half-written file
  // is never reused.
  const int file =
      ::openat(descriptor_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Kept in a variable at once, since the close and unlink below may change errno before it is
  // logged.
  int failure = file < 0 ? errno : 0;
  if (file >= 0) {
    if (!writeAll(file, entry)) failure = errno != 0 ? errno : EIO;
    // Some file systems report a write error only at close, so a failure here must also stop the
    // rename.
    if (::close(file) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::renameat(descriptor_, temporary.c_str(), descriptor_, entryName(key).c_str()) != 0) {
      failure = errno;
    }
    if (failure != 0) ::unlinkat(descriptor_, temporary.c_str(), 0);
  }
  if (failure != 0) {
    writable_ = false;
    logPrintf(kLogWarning, "code cache: cannot write to '%s' (%s); compiled code is not kept.", folder_.c_str(),
              std::strerror(failure));
    return false;
  }
  // The folder is listed for its size at the first successful save, so an engine that only loads
  // never pays for it.
  if (!bytes_) bytes_ = measure();
  *bytes_ += entry.size();
  if (*bytes_ > byteLimit_) trim();
  return true;
}

uint64_t CodeCacheStore::measure() {
  uint64_t total = 0;
  // closedir() closes the descriptor it was given, so it gets a duplicate and descriptor_ stays
  // open. The duplicate shares its read position with descriptor_, hence the rewind: without it a
  // second listing would begin where the last one ended.
  const int listing = ::dup(descriptor_);
  DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (folder == nullptr) {
    if (listing >= 0) ::close(listing);
    return 0;
  }
  ::rewinddir(folder);
  while (const dirent* item = ::readdir(folder)) {
    struct stat status{};
    if (!endsWith(item->d_name, kEntrySuffix)) continue;
    if (::fstatat(descriptor_, item->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      total += static_cast<uint64_t>(status.st_size);
    }
  }
  ::closedir(folder);
  return total;
}

// Drops the entries used longest ago until the folder is within its bound
// again, and temporary files left by engines that died while writing.
void CodeCacheStore::trim() {
  const int listing = ::dup(descriptor_);
  DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (folder == nullptr) {
    if (listing >= 0) ::close(listing);
    return;
  }
  ::rewinddir(folder);
  std::vector<Listed> entries;
  uint64_t total = 0;
  const time_t now = std::time(nullptr);
  while (const dirent* item = ::readdir(folder)) {
    const std::string_view name = item->d_name;
    struct stat status{};
    // Another engine may remove a file between the listing and this call; such a name is just
    // skipped.
    if (::fstatat(descriptor_, item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) continue;
    if (name.substr(0, std::strlen(kTemporaryPrefix)) == kTemporaryPrefix) {
      // A younger temporary file may still be in the middle of a save, so it is left alone. Either
      // way it does not count towards the total.
      if (now - status.st_mtim.tv_sec > kAbandonedSeconds) ::unlinkat(descriptor_, item->d_name, 0);
      continue;
    }
    if (!endsWith(name, kEntrySuffix)) continue;
    // The name is copied because the next readdir() may overwrite the buffer it lies in.
    entries.push_back({std::string(name), static_cast<uint64_t>(status.st_size), status.st_mtim});
    total += static_cast<uint64_t>(status.st_size);
  }
  ::closedir(folder);
  // Oldest first, by the modification time that load() renews; the name settles ties, so the order
  // is always definite.
  std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) {
    if (a.time.tv_sec != b.time.tv_sec) return a.time.tv_sec < b.time.tv_sec;
    if (a.time.tv_nsec != b.time.tv_nsec) return a.time.tv_nsec < b.time.tv_nsec;
    return a.name < b.name;
  });
  // With a limit of 256 MiB, a total of 260 and oldest entries of 3 and 2, the total goes to 257,
  // then 255, and the loop stops. An entry that cannot be unlinked stays counted, and the next
  // oldest is tried.
  for (const Listed& entry : entries) {
    if (total <= byteLimit_) break;
    if (::unlinkat(descriptor_, entry.name.c_str(), 0) == 0) total -= entry.bytes;
  }
  // Replaces the running total with what the listing found, less what was removed, so files saved
  // by other engines now count too.
  bytes_ = total;
}

}  // namespace quarix
