#pragma once
// Colour channels stored as numbers from 0.0 to 1.0, as the model files
// hold them.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quarix {

// The channel times 255, truncated toward zero, its low 8 bits; 0 for a
// number that is not finite. Numbers outside the integers are bounded
// first, where truncation would be undefined.
inline uint8_t colorChannelByte(float value) {
  if (!std::isfinite(value)) return 0;
  const double scaled = std::clamp(static_cast<double>(value) * 255.0, -2147483648.0, 2147483647.0);
  return static_cast<uint8_t>(static_cast<int64_t>(scaled) & 0xFF);
}

inline uint32_t packColorChannels(float red, float green, float blue, float alpha) {
  return (uint32_t{colorChannelByte(red)} << 24) | (uint32_t{colorChannelByte(green)} << 16) |
         (uint32_t{colorChannelByte(blue)} << 8) | uint32_t{colorChannelByte(alpha)};
}

}  // namespace quarix
