#include "host/platform_flags.h"

namespace quarix {

static_assert(static_cast<size_t>(PlatformFlag::TouchNone) + 1 == kPlatformFlagCount);

PlatformFlags::PlatformFlags() {
  // No Windows version flag applies; "_x86" stays clear as on every machine.
  set(PlatformFlag::Unix, true);
  set(PlatformFlag::Glimmerdesk, true);
  set(PlatformFlag::LittleEndian, true);
  set(PlatformFlag::TouchNone, true);
}

bool PlatformFlags::fromName(std::string_view name, PlatformFlag& flag) {
  for (size_t i = 0; i < kPlatformFlagCount; ++i) {
    if (kPlatformFlagNames[i] != name) continue;
    flag = static_cast<PlatformFlag>(i);
    return true;
  }
  return false;
}

}  // namespace quarix
