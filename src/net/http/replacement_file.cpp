#include "net/http/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "support/log.h"
#include "support/paths.h"
#include "support/text_encoding.h"

namespace quarix::net {
namespace {

std::atomic<uint32_t> temporaryCounter{0};

// A link is replaced where it points, so the link itself survives as it
// did when the file was written through it.
std::string resolvedTarget(const std::string& path) {
  struct stat facts {};
  if (::lstat(path.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Hidden beside the target, in the same folder so the rename stays on one
// file system; pid, counter and clock keep parallel fetches apart.
std::string temporaryName(const std::string& target, uint32_t attempt) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  // A long name is shortened: the temporary one must fit the file system's limit too.
  const std::string base = (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 128);
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return folder + "." + base + ".part-" + std::to_string(::getpid()) + "-" +
         std::to_string(temporaryCounter.fetch_add(1) + attempt) + "-" + std::to_string(now.tv_nsec);
}

}  // namespace

ReplacementFile::ReplacementFile(std::string target) : target_(resolvedTarget(target)) {}

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::open() {
  if (target_.empty() || target_.back() == '/') return false;
  makeParentDirectories(utf8ToWide(target_.data(), target_.size()));
  for (uint32_t attempt = 0; attempt < 16; ++attempt) {
    std::string name = temporaryName(target_, attempt);
    // 0666 under the umask: the mode a plain create would have given.
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      break;
    }
    if (errno != EEXIST) return false;
  }
  if (fd_ < 0) return false;
  // A replaced file keeps its permissions.
  struct stat facts {};
  if (::stat(target_.c_str(), &facts) == 0 && S_ISREG(facts.st_mode)) ::fchmod(fd_, facts.st_mode & 07777);
  return true;
}

bool ReplacementFile::write(const void* bytes, size_t length) {
  if (failed_) return false;
  if (fd_ < 0 && !open()) {
    failed_ = true;
    return false;
  }
  const auto* next = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t wrote = ::write(fd_, next, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      failed_ = true;
      return false;
    }
    next += wrote;
    length -= static_cast<size_t>(wrote);
  }
  return true;
}

bool ReplacementFile::commit(int64_t modifiedSeconds) {
  if (!write(nullptr, 0)) return false;
  if (modifiedSeconds > 0) {
    const timespec times[2] = {{static_cast<time_t>(modifiedSeconds), 0}, {static_cast<time_t>(modifiedSeconds), 0}};
    if (::futimens(fd_, times) != 0) logPrintf(kLogInfo, "futimens failed for '%s'", target_.c_str());
  }
  // close reports a deferred write error (a full disk over NFS, say).
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    failed_ = true;
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void ReplacementFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  failed_ = true;
}

}  // namespace quarix::net
