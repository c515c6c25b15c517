#pragma once
// 0xRRGGBBAA colours as the four floats GL takes (each byte / 255).

#include <array>
#include <cstdint>

namespace quarix {

inline std::array<float, 4> colourFloats(uint32_t color) {
  return {static_cast<float>((color >> 24) & 0xFF) / 255.0f, static_cast<float>((color >> 16) & 0xFF) / 255.0f,
          static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f};
}

// The channel-by-channel product of two colours, as floats.
inline std::array<float, 4> modulatedColour(uint32_t a, uint32_t b) {
  std::array<float, 4> result = colourFloats(a);
  const std::array<float, 4> other = colourFloats(b);
  for (size_t i = 0; i < 4; ++i) result[i] *= other[i];
  return result;
}

}  // namespace quarix
