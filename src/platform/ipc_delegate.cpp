/*
 * Builds channel names from the pid and an atomic counter, so concurrent callers in one process
 * get different names.
 */
#include "platform/ipc_delegate.h"

#include <unistd.h>

#include <atomic>

namespace quarix::platform {

std::string nextIpcChannelName() {
  static std::atomic<uint32_t> counter{0};
  const uint32_t index = counter.fetch_add(1);
  return std::string(kIpcChannelPrefix) + "_p" + std::to_string(::getpid()) + "_i" + std::to_string(index);
}

}  // namespace quarix::platform
