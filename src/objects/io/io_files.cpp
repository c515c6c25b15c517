// The IO class's file natives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "assets/asset_cache.h"
#include "assets/package.h"
#include "objects/core/object_natives.h"
#include "objects/io/io_natives.h"
#include "objects/io/io_paths.h"
#include "support/datetime.h"
#include "support/log.h"
#include "support/md5.h"
#include "support/paths.h"
#include "support/url.h"

namespace quarix {

namespace {

// The system calls in this file take bytes, so script names pass through here first; the helpers
// from support/paths.h take the UTF-16 text directly.
std::string utf8Path(const ScriptString* name) { return pathToUtf8(stringView(name)); }

// Owns one descriptor and closes it on every return path, which lets the natives below return
// early. Copying is deleted because two owners would close the same number twice.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives up ownership: the stored value becomes -1, so the destructor has nothing left to close.
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

// write() may accept fewer bytes than asked, so the rest is offered again: of 8192 bytes with 5000
// taken, the next call gets the remaining 3192. An interrupted call is repeated, and a result of
// zero counts as failure so that the loop cannot spin.
bool writeAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

// Resource keys are compared exactly, so the name must be normalised first. The key list is
// fetched again and searched linearly on each call.
bool packageHolds(const ScriptString* name) {
  const std::u16string key = normaliseResourceName(std::u16string(stringView(name)));
  const std::vector<std::u16string> keys = mountedResourceKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// An empty name and a failed stat both give 0. The picker is a plain function pointer, so the
// lambdas passed to it must not capture. stat follows symbolic links, so the times are those of
// the target.
int64_t fileTime(const ScriptString* name, int64_t (*pick)(const struct stat&)) {
  if (isEmptyString(name)) return 0;
  struct stat status {};
  if (::stat(utf8Path(name).c_str(), &status) != 0) return 0;
  const int64_t seconds = pick(status);
  return calendarSecondsFromLocalTime(&seconds);
}

}  // namespace

void ioInit(IoRecord* record) { initObjectHeader(&record->header); }
void ioDestroy(IoRecord*) {}

bool ioFileExists(IoRecord*, ScriptString* name) {
  if (isEmptyString(name)) {
    logPrintf(kLogWarning, "io.file_exists failed, filename is empty or null.");
    return false;
  }
  // Mounted packages are asked first, so a resource counts as existing even when no such file is
  // on disk.
  if (packageHolds(name)) return true;
  // F_OK tests for existence alone, so a directory also answers true.
  return ::access(utf8Path(name).c_str(), F_OK) == 0;
}

bool ioFileDelete(IoRecord*, ScriptString* name) {
  if (isEmptyString(name)) {
    logPrintf(kLogWarning, "io.file_delete failed, filename is empty or null.");
    return false;
  }
  // This works on the disk alone: a name that ioFileExists found in a package still fails here if
  // no file stands at that path. unlink also refuses directories, which ioRemoveDirectory handles.
  if (::unlink(utf8Path(name).c_str()) == 0) return true;
  logPrintf(kLogWarning, "io.file_delete failed, %s", std::strerror(errno));
  return false;
}

// The parent folders are made first because O_CREAT makes the file but not the folders above it.
// Data then moves through one fixed buffer, so memory use does not grow with the file.
bool ioFileCopy(IoRecord*, ScriptString* source, ScriptString* destination) {
  if (isEmptyString(source) || isEmptyString(destination)) return false;
  if (!makeParentDirectories(stringView(destination))) return false;
  FileDescriptor input(::open(utf8Path(source).c_str(), O_RDONLY | O_CLOEXEC));
  if (!input.valid()) return false;
  struct stat sourceStatus {};
  struct stat destinationStatus {};
  if (::fstat(input.get(), &sourceStatus) != 0) return false;
  // Opening the destination for writing would empty the very file being read.
  const std::string target = utf8Path(destination);
  // Device and inode together identify a file, so this also catches a second spelling of the path,
  // a symbolic link or a hard link to the source. A failing stat usually means a new destination,
  // and the copy goes on.
  if (::stat(target.c_str(), &destinationStatus) == 0 && destinationStatus.st_dev == sourceStatus.st_dev &&
      destinationStatus.st_ino == sourceStatus.st_ino) {
    return false;
  }
  // An existing destination is emptied here, so the tests of the source have to come before this
  // line. The process's umask narrows the 0666 mode.
  FileDescriptor output(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!output.valid()) return false;
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(input.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    if (!writeAll(output.get(), chunk, static_cast<size_t>(got))) return false;
  }
  // Some file systems report a failed write only at close, so its result decides the outcome.
  // release() comes first to keep the destructor from closing the descriptor again.
  return ::close(output.release()) == 0;
}

// Missing parent folders of the new name are created first. The rename itself works within one
// file system; across two it fails and the result is false.
bool ioFileRename(IoRecord*, ScriptString* oldName, ScriptString* newName) {
  if (isEmptyString(oldName) || isEmptyString(newName)) return false;
  if (!makeParentDirectories(stringView(newName))) return false;
  // As on the engine's first system, an existing destination is refused, not replaced.
  return ::renameat2(AT_FDCWD, utf8Path(oldName).c_str(), AT_FDCWD, utf8Path(newName).c_str(), RENAME_NOREPLACE) == 0;
}

// Hashes the file in blocks of 64 KiB and returns the digest as upper-case hexadecimal, or null
// after logging a warning.
ScriptString* ioFileMd5(IoRecord*, ScriptString* name) {
  if (isEmptyString(name)) {
    logPrintf(kLogWarning, "io.file_md5 failed, filename is empty or null.");
    return nullptr;
  }
  FileDescriptor input(::open(utf8Path(name).c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (!input.valid() || ::fstat(input.get(), &status) != 0) {
    logPrintf(kLogWarning, "io.file_md5 failed, file not found.");
    return nullptr;
  }
  Md5Context context;
  md5Init(context);
  int64_t total = 0;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(input.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // A read error leaves the loop just as the end of the file does; the comparison of total with
    // the size taken at opening then tells a short read from a full one.
    if (got <= 0) break;
    md5Update(context, chunk, got);
    total += got;
  }
  if (total < status.st_size) {
    logPrintf(kLogWarning, "io.file_md5 failed, incomplete read.");
    return nullptr;
  }
  uint8_t digest[kMd5DigestSize];
  md5Final(context, digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t byte : digest) {
    // The high half comes first: 0xA3 gives index 10, "A", then index 3, "3".
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 15]);
  }
  return scriptStringFromStdString(text);
}

// Failure is -1 because 0 is the valid size of an empty file.
int64_t ioFileSize(IoRecord*, ScriptString* name) {
  if (isEmptyString(name)) return -1;
  struct stat status {};
  if (::stat(utf8Path(name).c_str(), &status) != 0) return -1;
  return status.st_size;
}

int64_t ioFileAtime(IoRecord*, ScriptString* name) {
  return fileTime(name, [](const struct stat& status) -> int64_t { return status.st_atime; });
}
int64_t ioFileCtime(IoRecord*, ScriptString* name) {
  // On Linux st_ctime is the time of the last change to the inode, such as a new mode or a rename,
  // and not the time of creation.
  return fileTime(name, [](const struct stat& status) -> int64_t { return status.st_ctime; });
}
int64_t ioFileMtime(IoRecord*, ScriptString* name) {
  return fileTime(name, [](const struct stat& status) -> int64_t { return status.st_mtime; });
}

// In this group of tests an empty name is answered with false before the helper sees it.
bool ioIsDir(IoRecord*, ScriptString* name) { return !isEmptyString(name) && isDirectory(stringView(name)); }
bool ioIsFile(IoRecord*, ScriptString* name) { return !isEmptyString(name) && isRegularFile(stringView(name)); }
bool ioIsExecutable(IoRecord*, ScriptString* name) { return !isEmptyString(name) && isExecutable(stringView(name)); }
bool ioIsReadable(IoRecord*, ScriptString* name) { return !isEmptyString(name) && isReadable(stringView(name)); }
bool ioIsWritable(IoRecord*, ScriptString* name) { return !isEmptyString(name) && isWritable(stringView(name)); }
bool ioIsUrl(IoRecord*, ScriptString* name) { return !isEmptyString(name) && isUrl(stringView(name)); }

void ioFileCacheRemove(IoRecord*, ScriptString* name) {
  if (isEmptyString(name)) return;
  removeFromAssetCaches(std::u16string(stringView(name)));
}

bool ioMakeDirectory(IoRecord*, ScriptString* path) { return !isEmptyString(path) && makeDirectories(stringView(path)); }

// rmdir removes a directory only when it is empty, so contents have to be deleted first.
bool ioRemoveDirectory(IoRecord*, ScriptString* path) {
  return !isEmptyString(path) && ::rmdir(utf8Path(path).c_str()) == 0;
}

}  // namespace quarix
