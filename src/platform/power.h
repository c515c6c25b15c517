#pragma once
// The machine's power: its status in the terms of a system power status
// (the AC line, the battery charge and the remaining and full running
// times) and the request to suspend or hibernate.

#include <cstdint>
#include <memory>
#include <string>

namespace quarix::platform {

inline constexpr int32_t kPowerUnknown = 255;  // AC line or percent not known

struct PowerStatus {
  int32_t acLine = kPowerUnknown;          // 0 offline, 1 online
  int32_t batteryPercent = kPowerUnknown;  // 0 to 100
  int64_t batterySeconds = -1;             // remaining running time, -1 unknown
  int64_t batteryFullSeconds = -1;         // running time of a full charge, -1 unknown
  bool charging = false;
  bool hasBattery = false;
};

struct SuspendResult {
  bool done = false;
  // When the system was asked and refused: its reason, for the caller's log.
  std::string refusal;
};

class Power {
public:
  virtual ~Power() = default;
  // False, with errno set, when the status cannot be read; a machine
  // without supplies reads as everything unknown.
  virtual bool readStatus(PowerStatus* status) = 0;
  // Suspends (or hibernates) the machine when the system allows it without
  // asking anyone; not done otherwise.
  virtual SuspendResult suspend(bool hibernate) = 0;
};

// The service of the system the engine runs on.
Power& systemPower();
// The system's service reading its status from another folder of supplies
// (a fake tree in tests); "" is the system's own.
std::unique_ptr<Power> systemPowerReadingFrom(const std::string& supplyFolder);
// No supplies, and never suspends.
Power& nullPower();

}  // namespace quarix::platform
