#pragma once
// Power status from the kernel's power-supply class: a folder per supply
// with one value per file.

#include <string>

#include "platform/power.h"

namespace quarix::platform {

inline constexpr const char* kPowerSupplyRoot = "/sys/class/power_supply";

// Reads every supply under the root (a fake tree in tests). False, with
// errno set, when the root cannot be listed; an empty root is a machine
// without supplies: everything unknown.
bool readPowerStatus(const std::string& root, PowerStatus* status);

// Through the login manager's bus interface; the bus library is loaded at
// run time, and nothing is started in its place.
SuspendResult suspendThroughLoginManager(bool hibernate);

}  // namespace quarix::platform
