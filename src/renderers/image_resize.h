#pragma once
// Resizing of 8-bit interleaved pixel buffers: the image primitive the
// software mipmaps use, shared with the image operations.

#include <cstdint>

namespace quarix {

enum class ResizeFilter {
  Nearest,  // the source pixel under each destination pixel's centre
  Linear,   // bilinear blend of the four nearest source pixels
};

struct PixelView {
  const uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t rowBytes;  // may exceed width × channels
};

struct MutablePixelView {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t rowBytes;
};

// Resizes source into destination (both with `channels` bytes per pixel,
// 1 to 4). False, with nothing written, for empty or inconsistent views.
bool resizePixels(const PixelView& source, const MutablePixelView& destination, int32_t channels,
                  ResizeFilter filter);

}  // namespace quarix
