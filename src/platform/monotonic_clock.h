#pragma once
// The monotonic clock and the sleeps every timed part of the engine rests on.

#include <cstdint>

namespace quarix::platform {

// Nanoseconds of CLOCK_MONOTONIC; unaffected by changes of the wall clock.
int64_t monotonicNanoseconds();

// Suspends the calling thread for at least the given number of milliseconds;
// 0 only gives up the rest of the time slice.
void sleepForMilliseconds(uint32_t milliseconds);

// Gives up the rest of the calling thread's time slice.
void yieldTimeSlice();

}  // namespace quarix::platform
