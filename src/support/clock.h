#pragma once
// The process-wide millisecond clock. Its origin is the first call of
// elapsedMilliseconds (or currentMilliseconds); start-up reads it once on the
// window thread so that the origin is fixed before other threads exist.

#include <cstdint>

namespace quarix {

// Milliseconds since the clock's origin.
double elapsedMilliseconds();

// elapsedMilliseconds truncated to an integer, low 32 bits: wraps after
// 49.7 days, so callers compare differences modulo 2^32.
uint32_t currentMilliseconds();

// Suspends the calling thread; 0 gives up the rest of its time slice.
void sleepMilliseconds(uint32_t milliseconds);

}  // namespace quarix
