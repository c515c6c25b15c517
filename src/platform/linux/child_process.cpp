// Children by posix_spawn with an argument vector, followed by a pidfd so a
// wait never reaps a process of someone else's and a signal never reaches a
// recycled pid.
#include "platform/child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace quarix::platform {

namespace {

// Fails with -1 and errno set, as syscall does. The kernel opens a pidfd close-on-exec.
int openPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Ties the action list to a scope, so each return from start destroys it; a copy would destroy the
// same list twice.
class SpawnActions {
public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

private:
  posix_spawn_file_actions_t actions_;
};

class LinuxChildProcesses final : public ChildProcesses {
public:
  int start(const ChildStart& start, Child* child) override {
    if (start.argv.empty() || start.argv[0].empty()) return ENOENT;
    SpawnActions actions;
    // Descriptors the engine opened without close-on-exec stay ours.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
    if (!start.directory.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), start.directory.c_str());
    std::vector<char*> argv;
    // The pointers borrow the strings of start.argv, which outlive the spawn call; the null pushed
    // after them ends the vector.
    for (const std::string& word : start.argv) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failure = posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    if (failure != 0) return failure;
    child->pid = pid;
    child->pidfd = openPidfd(pid);
    if (child->pidfd < 0) {
      // Saved first, because kill and waitpid may overwrite errno. Without a pidfd the child could
      // not be waited for or signalled here, so it is killed and reaped at once.
      const int error = errno;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      *child = Child{};
      return error;
    }
    return 0;
  }

  // A pidfd polls readable once its process has ended, and only then is the child reaped, so a
  // timeout leaves it as it was. A timeout of 0 just looks; a negative one waits without limit.
  ChildWait wait(const Child& child, int32_t timeoutMs, int32_t* exitCode) override {
    if (child.pidfd < 0) return ChildWait::failed;
    pollfd entry{child.pidfd, POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return ChildWait::failed;
    if (ready == 0) return ChildWait::running;
    siginfo_t info{};
    int waited = 0;
    do {
      waited = ::waitid(P_PIDFD, static_cast<id_t>(child.pidfd), &info, WEXITED);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) return ChildWait::failed;
    // The shell's convention: exit(3) gives 3, death by SIGTERM (15) gives 128 + 15 = 143.
    if (exitCode) *exitCode = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return ChildWait::exited;
  }

  // True means the signal was sent, not that the child has ended; wait still has to collect it.
  bool terminate(const Child& child) override {
    if (child.pidfd < 0) return false;
    return syscall(SYS_pidfd_send_signal, child.pidfd, SIGTERM, nullptr, 0) == 0;
  }

  // Gives up the descriptor only; the child is neither signalled nor reaped here.
  void closeChild(Child* child) override {
    if (child->pidfd >= 0) ::close(child->pidfd);
    *child = Child{};
  }
};

}  // namespace

ChildProcesses& systemChildProcesses() {
  static LinuxChildProcesses service;
  return service;
}

}  // namespace quarix::platform
