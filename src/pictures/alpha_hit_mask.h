#pragma once
// One bit per picture pixel, rows from the top, 32 bits per word: which
// pixels of a picture count as hit.

#include <cstdint>
#include <memory>

#include "objects/values/value_types.h"

namespace quarix {

class Image;

// Pixels above these values are solid.
inline constexpr uint8_t kOneChannelHitThreshold = 60;
inline constexpr uint8_t kAlphaHitThreshold = 64;

struct AlphaHitMask {
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<uint32_t[]> words;

  bool solidAt(int32_t column, int32_t row) const;
};

// A mask of a one-channel or RGBA picture; null for any other layout, which
// is hit everywhere inside its rectangle.
std::unique_ptr<AlphaHitMask> buildAlphaHitMask(const Image& picture);

// Whether a point in the object's local units (0..size) hits. The point is
// scaled into the mask's own pixels: the mask is built at full size, while
// a picture decoded under size limits has a smaller `native`.
bool pictureHitAt(const AlphaHitMask* mask, Vec2 point, Vec2 size, Vec2 native);

}  // namespace quarix
