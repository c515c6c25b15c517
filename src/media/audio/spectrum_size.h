#pragma once
// How many values "spectrum" asks of a player for a count: the power of two
// at or above it, within 64 .. 8192.

#include <cstdint>

namespace quarix {

constexpr int32_t spectrumSize(int32_t count) {
  int32_t size = 64;
  while (size < count && size < 8192) size *= 2;
  return size;
}

}  // namespace quarix
