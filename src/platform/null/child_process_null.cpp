/*
 * A child process service that never starts anything: start returns ENOSYS and leaves the Child
 * untouched, wait and terminate report failure, and closeChild still resets the Child to its
 * defaults.
 */
#include <cerrno>

#include "platform/child_process.h"

namespace quarix::platform {

namespace {

class NullChildProcesses final : public ChildProcesses {
public:
  int start(const ChildStart&, Child*) override { return ENOSYS; }
  ChildWait wait(const Child&, int32_t, int32_t*) override { return ChildWait::failed; }
  bool terminate(const Child&) override { return false; }
  void closeChild(Child* child) override { *child = Child{}; }
};

}  // namespace

ChildProcesses& nullChildProcesses() {
  static NullChildProcesses service;
  return service;
}

}  // namespace quarix::platform
