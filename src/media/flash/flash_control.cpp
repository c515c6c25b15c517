/*
 * Answers for a control that is never there: each class's first call logs one warning through its
 * own once_flag, and every call returns false.
 */
#include "media/flash/flash_control.h"

#include <cstddef>
#include <mutex>

#include "support/log.h"

namespace quarix {

bool flashControlInstalled() { return false; }

bool flashClassControl(FlashClass owner) {
  static std::once_flag tried[2];
  const auto index = static_cast<size_t>(owner);
  std::call_once(tried[index], [] {
    if (!flashControlInstalled()) logPrintf(kLogWarning, "Flash is not installed");
  });
  return false;
}

}  // namespace quarix
