#pragma once
// The media remotes' buttons read from the kernel's raw HID nodes: every
// node whose report descriptor is a remote's buttons or a consumer
// control is read on a thread of the reader's own, and each report that
// names a key reaches the window's raw key entry on the window thread
// (as a background key when the window does not have the focus).

#include <memory>
#include <string>
#include <vector>

#include "support/threads.h"

namespace quarix {

class WindowManager;

class RemoteControlReader : private AThread {
public:
  RemoteControlReader(WindowManager& window, std::vector<int> descriptors);
  ~RemoteControlReader() override;

private:
  int run() override;

  WindowManager& window_;
  std::vector<int> descriptors_;
};

// Null when no such node can be read (the usual case without a remote, or
// without the rights to its node).
std::unique_ptr<RemoteControlReader> openRemoteControls(WindowManager& window,
                                                        const std::string& classRoot = "/sys/class/hidraw",
                                                        const std::string& devRoot = "/dev");

}  // namespace quarix
