#pragma once
// The platform services SYSTEM reads: the one installed in the service
// registry (a test's fake, a null service), else the system's own.

#include "platform/display_info.h"
#include "platform/power.h"

namespace quarix {

platform::DisplayInfo& displayInfo();
platform::Power& power();

}  // namespace quarix
