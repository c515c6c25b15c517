#pragma once
// Frames and milliseconds, in 64 bits: frames × 1000 outgrows 32 bits
// after 48.7 s at 44.1 kHz.

#include <cstdint>

namespace quarix {

inline int64_t framesToMilliseconds(int64_t frames, int32_t rate) {
  return rate > 0 ? frames * 1000 / rate : 0;
}
// Rounded up, so that a seek to a millisecond reads back as that millisecond.
inline int64_t millisecondsToFrames(int64_t milliseconds, int32_t rate) {
  return rate > 0 ? (milliseconds * rate + 999) / 1000 : 0;
}

}  // namespace quarix
