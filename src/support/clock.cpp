#include "support/clock.h"

#include "platform/monotonic_clock.h"

namespace quarix {

double elapsedMilliseconds() {
  // A function-local static: the first caller fixes the origin, safely even
  // when two threads race for it.
  static const int64_t origin = platform::monotonicNanoseconds();
  return static_cast<double>(platform::monotonicNanoseconds() - origin) / 1.0e6;
}

uint32_t currentMilliseconds() {
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(elapsedMilliseconds())));
}

void sleepMilliseconds(uint32_t milliseconds) { platform::sleepForMilliseconds(milliseconds); }

}  // namespace quarix
