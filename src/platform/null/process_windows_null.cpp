/*
 * A window service that finds no windows for any process and refuses each request; its single
 * instance is created on first use and shared by all callers.
 */
#include "platform/process_windows.h"

namespace quarix::platform {

namespace {

class NullProcessWindows final : public ProcessWindows {
public:
  std::vector<uint32_t> windowsOf(int32_t) override { return {}; }
  bool isMinimized(uint32_t) override { return false; }
  bool requestClose(uint32_t) override { return false; }
  bool show(uint32_t, WindowShow) override { return false; }
  bool pressKey(uint32_t, int32_t, int32_t) override { return false; }
};

}  // namespace

ProcessWindows& nullProcessWindows() {
  static NullProcessWindows service;
  return service;
}

}  // namespace quarix::platform
