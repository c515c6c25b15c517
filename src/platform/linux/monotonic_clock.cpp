/*
 * Reads a clock that changes of the system time do not move, and pauses the calling thread; a
 * sleep of zero only yields the processor.
 */
#include "platform/monotonic_clock.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

namespace quarix::platform {

int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void sleepForMilliseconds(uint32_t milliseconds) {
  if (milliseconds == 0) {
    yieldTimeSlice();
    return;
  }
  // 1500 ms becomes 1 s and 500000000 ns, keeping the nanosecond part below one second as
  // nanosleep requires.
  timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
  // A signal cuts nanosleep short; sleep the rest.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void yieldTimeSlice() { sched_yield(); }

}  // namespace quarix::platform
