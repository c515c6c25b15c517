#pragma once
// The natives of the process clock: uptime in whole and fractional
// milliseconds, and sleeping.

#include <cstdint>

namespace quarix {

// Clocks and waiting.
uint32_t uptimeNative();
double fuptimeNative();
void sleepNative(uint32_t milliseconds);

}  // namespace quarix
