// The channel is a datagram unix socket in a folder only our user can
// enter; a datagram carries one whole record, and the kernel tells the
// receiver who sent it, so records of other users are never taken.
#include "platform/ipc_delegate.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/threads.h"

namespace quarix::platform {

namespace {

constexpr const char* kServerThreadName = "IpcMailslotServer";
constexpr const char* kMonitorName = "debugger";
// One byte of sun_path is kept back, so that the longest accepted path still ends in a zero.
constexpr size_t kSocketPathLimit = sizeof(sockaddr_un::sun_path) - 1;  // 107 bytes

// Set by peer enumeration when a monitor listens; read by every send.
std::atomic<bool> monitorListening{false};

std::string fallbackFolder() { return "/tmp/quarix-" + std::to_string(::geteuid()); }

// With XDG_RUNTIME_DIR=/run/user/1000 this gives /run/user/1000/quarix. An unset, empty or
// relative value gives the folder under /tmp instead, which carries the user id to keep users
// apart.
std::string preferredFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return fallbackFolder();
  return std::string(runtime) + "/quarix";
}

bool fitsSocketAddress(const std::string& path) { return path.size() <= kSocketPathLimit; }

// Clearing the whole structure first supplies the zero that ends the copied path. A path over the
// limit is refused rather than cut, since a cut path would name another file.
bool fillAddress(const std::string& path, sockaddr_un* address) {
  if (!fitsSocketAddress(path)) return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.data(), path.size());
  return true;
}

// Refused means nobody has the file bound any more: a channel of an ended
// process.
bool isStale(const std::string& path) {
  sockaddr_un address{};
  if (!fillAddress(path, &address)) return false;
  const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // Connecting a datagram socket sends nothing, so a live peer does not notice the probe. Any
  // other error, such as a missing file, counts as not stale, because callers unlink the path when
  // this returns true. errno is read here, before close can change it.
  const bool refused = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

class UnixIpcDelegate;

// The running delegates, so that a process ending at once can remove its
// channel files.
std::mutex& liveLock() {
  static std::mutex lock;
  return lock;
}
// The pointers are not owned. The list is read and changed only with liveLock held, and a delegate
// is on it only between a successful start and the beginning of stop.
std::vector<UnixIpcDelegate*>& liveDelegates() {
  static std::vector<UnixIpcDelegate*> list;
  return list;
}

// One channel: a bound socket with a thread that receives on it, while sends and peer listing run
// on the caller's thread. Records reach events_.onRecord on the receiving thread, whereas failures
// may be reported from either side.
class UnixIpcDelegate final : public IpcDelegate {
public:
  explicit UnixIpcDelegate(IpcEvents& events) : events_(events), name_(nextIpcChannelName()) {}
  ~UnixIpcDelegate() override { stop(); }

  bool start() override {
    std::lock_guard<std::mutex> guard(startLock_);
    // A delegate starts once. After a failed start, or after stop, a further call returns false
    // without trying again.
    if (started_) return running_;
    started_ = true;
    if (!openChannel()) return false;
    if (!createCollectorThread(&thread_, &UnixIpcDelegate::serverEntry, this, ThreadJoin::Joinable)) {
      events_.onFailure(1, "pthread_create", errno);
      closeChannel();
      return false;
    }
    running_ = true;
    std::lock_guard<std::mutex> live(liveLock());
    liveDelegates().push_back(this);
    // Layers may outlive the exit unfinalised: their files must still go.
    static const bool exitHook = std::atexit(removeIpcChannelFiles) == 0;
    (void)exitHook;
    return true;
  }

  // Does nothing unless the delegate is running, so the destructor may call it after an explicit
  // stop. The order matters: leave the list, wake the thread, join it, then close the descriptors
  // it was polling.
  void stop() override {
    std::lock_guard<std::mutex> guard(startLock_);
    if (!running_) return;
    {
      // Once off the list, the delegate is out of reach of removeIpcChannelFiles, which reads
      // path_ under this lock; closeChannel clears path_ later without it.
      std::lock_guard<std::mutex> live(liveLock());
      std::erase(liveDelegates(), this);
    }
    // Any non-zero count makes the eventfd readable, which ends the poll in serve.
    const uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) events_.onFailure(2, "write", errno);
    joinCollectorThread(thread_);
    running_ = false;
    closeChannel();
  }

  // Lists the other live channels of this user and cleans up on the way: files nobody has bound
  // any more are deleted. It also decides whether later sends are copied to a monitor. The result
  // is empty until openChannel has settled on a folder.
  std::vector<std::string> peers() override {
    std::vector<std::string> found;
    if (folder_.empty()) return found;
    // Reset first, so that a monitor whose socket is gone gets no further copies.
    monitorListening.store(false);
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) {
      events_.onFailure(1, "opendir", errno);
      return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
      const std::string entryName = entry->d_name;
      if (entryName == kMonitorName) {
        monitorListening.store(isOurSocket(folder_ + "/" + entryName));
        continue;
      }
      if (entryName.rfind(kIpcChannelPrefix, 0) != 0 || entryName == name_) continue;
      const std::string path = folder_ + "/" + entryName;
      if (!isOurSocket(path)) continue;
      if (isStale(path)) {
        ::unlink(path.c_str());
        continue;
      }
      found.push_back(entryName);
    }
    ::closedir(dir);
    // readdir returns entries in no fixed order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
  }

  const std::string& name() const override { return name_; }
  std::string ownPath() const override { return path_; }
  std::string pathOf(const std::string& channel) const override { return folder_ + "/" + channel; }

  // The result tells only about the addressed channel; the monitor's copy goes first and its
  // outcome is ignored.
  bool sendRecord(const std::string& channel, const uint8_t* record, size_t size) override {
    if (folder_.empty()) return false;
    if (monitorListening.load()) sendTo(folder_ + "/" + kMonitorName, record, size, false);
    return sendTo(pathOf(channel), record, size, true);
  }

  void removeFile() const {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

private:
  static void* serverEntry(void* self) {
    setCallingThreadName(kServerThreadName);
    static_cast<UnixIpcDelegate*>(self)->serve();
    return nullptr;
  }

  // The folder must be ours alone: anything else could be read or spoofed
  // by another user.
  bool usableFolder(const std::string& folder) {
    // An existing folder is fine here, as the checks below decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      events_.onFailure(1, "mkdir", errno);
      return false;
    }
    // lstat does not follow a symbolic link, so a link planted under this name fails the directory
    // test even if it points to a private folder.
    struct stat facts{};
    if (::lstat(folder.c_str(), &facts) != 0) {
      events_.onFailure(1, "lstat", errno);
      return false;
    }
    // The mask covers all group and other bits: 0700 & 077 is 0 and passes, 0750 & 077 is 050 and
    // is refused.
    if (!S_ISDIR(facts.st_mode) || facts.st_uid != ::geteuid() || (facts.st_mode & 077) != 0) {
      events_.onNotice(1, "IPC folder " + folder + " is not a private folder of this user, no IPC available.");
      return false;
    }
    return true;
  }

  bool openChannel() {
    std::string folder = preferredFolder();
    // The length test includes the channel name, since the full path is what must fit in the
    // socket address.
    if (!fitsSocketAddress(folder + "/" + name_)) folder = fallbackFolder();
    if (!usableFolder(folder)) return false;
    // Set only after the folder has passed the checks. It stays set if a later step fails, so
    // peers and sendRecord still work without a channel of our own.
    folder_ = folder;
    const std::string path = folder_ + "/" + name_;
    socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
      events_.onFailure(1, "socket", errno);
      return false;
    }
    sockaddr_un address{};
    fillAddress(path, &address);
    int bound = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The file of an ended process blocks bind even though nobody listens. It is removed and bind
    // tried once more; a live owner's file is left alone.
    if (bound != 0 && errno == EADDRINUSE && isStale(path)) {
      ::unlink(path.c_str());
      bound = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (bound != 0) {
      events_.onFailure(1, "bind", errno);
      closeChannel();
      return false;
    }
    // Recorded only after bind succeeded. Until then closeChannel finds path_ empty and cannot
    // delete a file that belongs to another process.
    path_ = path;
    // SO_PASSCRED makes the kernel attach the sender's credentials to received datagrams, which
    // fromOurUser depends on.
    const int on = 1;
    if (::setsockopt(socket_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
      events_.onFailure(1, "setsockopt", errno);
      closeChannel();
      return false;
    }
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) {
      events_.onFailure(1, "eventfd", errno);
      closeChannel();
      return false;
    }
    return true;
  }

  // Also used after a partly failed openChannel, so each descriptor is tested first. Resetting the
  // fields makes a second call harmless.
  void closeChannel() {
    if (socket_ >= 0) ::close(socket_);
    if (wake_ >= 0) ::close(wake_);
    socket_ = -1;
    wake_ = -1;
    removeFile();
    path_.clear();
  }

  void serve() {
    std::vector<uint8_t> buffer(kIpcRecordBytes);
    for (;;) {
      pollfd watched[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        events_.onFailure(1, "poll", errno);
        return;
      }
      // The wake-up is tested before the socket, so stop takes effect even while records are still
      // queued.
      if (watched[1].revents != 0) return;
      if (watched[0].revents != 0) readOne(buffer);
    }
  }

  // Takes at most one datagram from the queue; poll reports the socket again if more are waiting.
  // Only a record of exactly kIpcRecordBytes from our own user is passed on.
  void readOne(std::vector<uint8_t>& buffer) {
    std::fill(buffer.begin(), buffer.end(), 0);
    iovec part{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // With MSG_TRUNC the call returns the datagram's real length, so an oversized one fails the
    // size test below instead of passing as a cut record. MSG_DONTWAIT keeps the thread from
    // blocking here, where wake_ is not watched.
    const ssize_t got = ::recvmsg(socket_, &message, MSG_TRUNC | MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
      events_.onFailure(1, "Readfile unsuccessfull", got < 0 ? errno : 0);
      return;
    }
    if (static_cast<size_t>(got) != kIpcRecordBytes || (message.msg_flags & MSG_CTRUNC) != 0) return;
    if (!fromOurUser(message)) return;
    events_.onRecord(buffer.data(), buffer.size());
  }

  // A message without credentials counts as foreign.
  static bool fromOurUser(msghdr& message) {
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr; part = CMSG_NXTHDR(&message, part)) {
      if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_CREDENTIALS) continue;
      ucred sender{};
      std::memcpy(&sender, CMSG_DATA(part), sizeof sender);
      return sender.uid == ::geteuid();
    }
    return false;
  }

  static bool isOurSocket(const std::string& path) {
    struct stat facts{};
    return ::lstat(path.c_str(), &facts) == 0 && S_ISSOCK(facts.st_mode) && facts.st_uid == ::geteuid();
  }

  // `report` separates the two uses: true for the addressed channel, which may wait up to a second
  // and reports failures, false for the monitor's copy, which does neither.
  bool sendTo(const std::string& path, const uint8_t* record, size_t size, bool report) {
    sockaddr_un address{};
    if (!fillAddress(path, &address)) return false;
    const int out = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (out < 0) {
      if (report) events_.onFailure(1, "socket", errno);
      return false;
    }
    // A full queue at a peer that no longer reads must not hang the caller.
    const timeval limit{1, 0};
    ::setsockopt(out, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // A monitor's copy is best effort: one that stops reading must not
    // hold every send up for the time-out, so its copy never waits.
    const int flags = MSG_NOSIGNAL | (report ? 0 : MSG_DONTWAIT);
    const ssize_t sent = ::sendto(out, record, size, flags, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Saved at once, because close may overwrite errno.
    const int error = errno;
    ::close(out);
    if (sent == static_cast<ssize_t>(size)) return true;
    if (!report) return false;
    // Refused means the receiver has ended, so its leftover file is removed and peers will not
    // meet it again.
    if (sent < 0 && error == ECONNREFUSED) ::unlink(path.c_str());
    events_.onFailure(1, "sendto", sent < 0 ? error : EMSGSIZE);
    return false;
  }

  IpcEvents& events_;
  std::string name_;
  std::string folder_;
  std::string path_;
  int socket_ = -1;
  int wake_ = -1;
  ThreadHandle thread_ = 0;
  std::mutex startLock_;
  bool started_ = false;
  bool running_ = false;
};

}  // namespace

std::unique_ptr<IpcDelegate> createUnixIpcDelegate(IpcEvents& events) { return std::make_unique<UnixIpcDelegate>(events); }

// Runs at process exit through the hook set in start. It deletes the files only; sockets and
// threads are left as they are.
void removeIpcChannelFiles() {
  std::lock_guard<std::mutex> live(liveLock());
  for (const UnixIpcDelegate* delegate : liveDelegates()) delegate->removeFile();
}

}  // namespace quarix::platform
