#pragma once
// HID devices through the kernel's raw HID nodes: found in sysfs by the
// bus, vendor and product in their uevent's HID_ID line, described by the
// report descriptor sysfs shows beside it. Tests point the sysfs root at a
// fake tree and open nodes through their own opener.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/usb/hid_report_descriptor.h"

namespace quarix::net {

struct HidrawSeam {
  std::string sysfsRoot = "/sys";
  // Opens a device node ("/dev/hidraw0") with open(2) flags; -1 on failure.
  std::function<int(const std::string& node, int flags)> open;
};
// Replaces the seam (an empty opener means open(2)); for tests.
void setHidrawSeam(HidrawSeam seam);
const HidrawSeam& hidrawSeam();

// "HID_ID=0003:0000046D:0000C52B" in a uevent; false when the line is
// missing or malformed.
bool parseHidId(std::string_view uevent, uint32_t* bus, uint32_t* vendor, uint32_t* product);

struct HidrawMatch {
  std::string node;  // "/dev/hidrawN"
  HidCaps caps;
};
// The first raw HID device (in name order) with that vendor and product
// whose descriptor parses.
bool findHidraw(uint32_t vendor, uint32_t product, HidrawMatch* match);

int openHidrawNode(const std::string& node, int flags);

}  // namespace quarix::net
