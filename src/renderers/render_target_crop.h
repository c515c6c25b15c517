#pragma once
// Where a picture drawn into a render target sits in its read-back pixels.
// Render targets have power-of-two sides; a picture of width × height is
// drawn at the bottom-left of the target. Read back bottom row first, that
// is the bottom `height` rows of a bottom-up picture of the target's height,
// so a crop that counts rows from the top starts paddedHeight − height down.

#include <cstdint>

namespace quarix {

struct CropRect {
  int32_t x;
  int32_t y;  // rows from the top
  int32_t width;
  int32_t height;
};

// The top-down crop of the rectangle (x, y, width, height) of the picture,
// y counted from the picture's top, in a read-back of paddedHeight rows.
constexpr CropRect renderTargetCrop(int32_t x, int32_t y, int32_t width, int32_t height, int32_t paddedHeight) {
  return {x, paddedHeight - height + y, width, height};
}

// The smallest power of two at least `size` (1 for sizes below 1).
constexpr int32_t powerOfTwoAtLeast(int32_t size) {
  int32_t side = 1;
  while (side < size && side < (1 << 30)) side <<= 1;
  return side;
}

}  // namespace quarix
