/*
 * Forwards each clock native to the support clock, adding no checks or state.
 */
#include "objects/time/clock_natives.h"

#include "support/clock.h"

namespace quarix {

uint32_t uptimeNative() { return currentMilliseconds(); }
double fuptimeNative() { return elapsedMilliseconds(); }
void sleepNative(uint32_t milliseconds) { sleepMilliseconds(milliseconds); }

}  // namespace quarix
