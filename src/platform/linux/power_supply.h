#pragma once
// Power status from the kernel's power-supply class (a folder per supply
// with one value per file), in the terms of a system power status: the AC
// line, the battery charge and the remaining and full running times.

#include <cstdint>
#include <string>

namespace quarix::platform {

inline constexpr const char* kPowerSupplyRoot = "/sys/class/power_supply";
inline constexpr int32_t kPowerUnknown = 255;  // AC line or percent not known

struct PowerStatus {
  int32_t acLine = kPowerUnknown;       // 0 offline, 1 online
  int32_t batteryPercent = kPowerUnknown;  // 0 to 100
  int64_t batterySeconds = -1;          // remaining running time, -1 unknown
  int64_t batteryFullSeconds = -1;      // running time of a full charge, -1 unknown
  bool charging = false;
  bool hasBattery = false;
};

// Reads every supply under the root (a fake tree in tests). False, with
// errno set, when the root cannot be listed; an empty root is a machine
// without supplies: everything unknown.
bool readPowerStatus(const std::string& root, PowerStatus* status);

}  // namespace quarix::platform
