#pragma once
// Starting other programs from an argument vector (never through a shell)
// and following them by a process descriptor: waiting for their end,
// asking them to stop. Only the standard descriptors 0 to 2 reach a child.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarix::platform {

struct ChildStart {
  std::vector<std::string> argv;  // argv[0] is the program; looked up in PATH when it has no '/'
  std::string directory;          // "" = the caller's current directory
};

struct Child {
  int32_t pid = 0;
  int pidfd = -1;  // owned by the caller; close with closeChild
};

enum class ChildWait : uint8_t { exited, running, failed };

class ChildProcesses {
public:
  virtual ~ChildProcesses() = default;
  // 0 and the child, or the errno of the failure (ENOENT for a program not
  // found, EACCES, ENOEXEC, ...).
  virtual int start(const ChildStart& start, Child* child) = 0;
  // Waits up to timeoutMs (-1 without limit) for the end; an ended child is
  // reaped and its exit code (128 + signal for a signalled end) stored.
  virtual ChildWait wait(const Child& child, int32_t timeoutMs, int32_t* exitCode) = 0;
  // SIGTERM through the descriptor; false when it could not be sent.
  virtual bool terminate(const Child& child) = 0;
  virtual void closeChild(Child* child) = 0;
};

ChildProcesses& systemChildProcesses();
// Starts nothing: every start fails with ENOSYS.
ChildProcesses& nullChildProcesses();

}  // namespace quarix::platform
