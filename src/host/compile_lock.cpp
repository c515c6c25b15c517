/*
 * Holds the one process-wide compile lock and a flag, never cleared once set, saying whether loop
 * turns take it.
 */
#include "host/compile_lock.h"

#include <atomic>

namespace quarix {
namespace {

std::atomic<bool> active{false};

}  // namespace

std::recursive_mutex& compileLock() {
  static std::recursive_mutex lock;
  return lock;
}

void activateCompileLock() { active.store(true); }
bool compileLockActive() { return active.load(); }

}  // namespace quarix
