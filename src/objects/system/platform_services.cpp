/*
 * Chooses the display and power services anew on each call: one found in the registry wins,
 * otherwise the system's own answers.
 */
#include "objects/system/platform_services.h"

#include "support/service_registry.h"

namespace quarix {

platform::DisplayInfo& displayInfo() {
  platform::DisplayInfo* installed = services().find<platform::DisplayInfo>();
  return installed ? *installed : platform::systemDisplayInfo();
}

platform::Power& power() {
  platform::Power* installed = services().find<platform::Power>();
  return installed ? *installed : platform::systemPower();
}

}  // namespace quarix
