#pragma once
// Touch from HID digitisers read through the kernel's raw HID nodes: the
// device is found by its USB vendor in sysfs, its reports are read on a
// thread of the source's own and decoded there, and the contacts they
// change reach the window's touch operations on the window thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/threads.h"
#include "window/touch/hid_touch_reports.h"
#include "window/touch/touch_manager.h"

namespace quarix {

inline constexpr uint32_t kNextWindowVendor = 0x1926;
inline constexpr uint32_t kAvagoVendor = 0x192F;

struct HidrawDevice {
  std::string node;  // "/dev/hidrawN"
  uint32_t vendor = 0, product = 0;
};

// The vendor and product of a uevent file's "HID_ID=bus:vendor:product"
// line; false when it has none that reads.
bool hidIdOfUevent(std::string_view uevent, uint32_t& vendor, uint32_t& product);
// The raw HID nodes under classRoot (normally /sys/class/hidraw) as nodes
// of devRoot (normally /dev), in name order.
std::vector<HidrawDevice> listHidrawDevices(const std::string& classRoot, const std::string& devRoot);

class HidrawTouchManager : public TouchManager, private AThread {
public:
  // displayWidth/Height: the NextWindow screens report positions in
  // 1/32767 of the display.
  HidrawTouchManager(uint32_t vendor, std::string node, int32_t displayWidth, int32_t displayHeight);
  ~HidrawTouchManager() override;

  std::string name() const override;
  // Opens the node and starts reading: 0, also when the node cannot be
  // opened (a level-3 log line says so and no contact arrives).
  int32_t registerWindow(WindowManager& window) override;
  int32_t unregisterWindow(WindowManager& window) override;

  // One report as read from the node: the contacts it changes, or false
  // (and a level-3 log line) for one that is not a touch report of the device.
  bool readReport(std::span<const uint8_t> report, std::vector<HidTouch>& touches);

private:
  int run() override;

  uint32_t vendor_;
  std::string node_;
  NextWindowHidDecoder nextWindow_;
  AvagoHidDecoder avago_;
  int fd_ = -1;
  WindowManager* window_ = nullptr;
};

// Reports the contacts through the window's touch operations, on the
// window thread, while a renderer exists.
void deliverHidTouches(WindowManager& window, const std::vector<HidTouch>& touches);

// The first node of the vendor's digitiser, or none.
std::unique_ptr<TouchManager> makeHidrawTouchSource(uint32_t vendor, int32_t displayWidth, int32_t displayHeight,
                                                    const std::string& classRoot = "/sys/class/hidraw",
                                                    const std::string& devRoot = "/dev");

}  // namespace quarix
