/*
 * A display service that knows no display: reading the work area fails without writing to it, and
 * the device list is empty.
 */
#include "platform/display_info.h"

namespace quarix::platform {

namespace {

class NullDisplayInfo final : public DisplayInfo {
public:
  bool readWorkArea(WorkArea*) override { return false; }
  std::vector<std::string> displayDeviceNames() override { return {}; }
};

}  // namespace

DisplayInfo& nullDisplayInfo() {
  static NullDisplayInfo service;
  return service;
}

}  // namespace quarix::platform
