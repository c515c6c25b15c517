#pragma once
// Small helpers shared by the image operations: colour arguments, the
// colour bytes of a pixel and loops over rectangles.

#include <cstdint>

#include "images/image.h"

namespace quarix {

// A colour argument is 0xRRGGBBAA.
inline uint8_t colourByte(uint32_t colour, int index) { return static_cast<uint8_t>(colour >> (24 - 8 * index)); }

// The bytes that a colour operation changes: the one byte of a grey pixel,
// else red, green and blue (never alpha).
inline int colourBytesOf(const Image& image) { return image.bytesPerPixel == 1 ? 1 : 3; }

inline uint8_t clampToByte(double value) {
  if (!(value > 0)) return 0;
  if (value > 255) return 255;
  return static_cast<uint8_t>(value);
}

// Calls f(pixel) for every pixel of the rectangle (buffer rows), which the
// caller has clamped.
template <typename F>
void forEachPixelIn(Image& image, int32_t x, int32_t y, int32_t w, int32_t h, F f) {
  for (int32_t row = y; row < y + h; ++row) {
    uint8_t* pixel = image.pixel(x, row);
    for (int32_t column = 0; column < w; ++column, pixel += image.bytesPerPixel) f(pixel);
  }
}

template <typename F>
void forEachPixel(Image& image, F f) {
  const int64_t count = static_cast<int64_t>(image.width) * image.height;
  uint8_t* pixel = image.pixels;
  for (int64_t i = 0; i < count; ++i, pixel += image.bytesPerPixel) f(pixel);
}

// Replaces each colour byte v by table[v] in the (clamped) rectangle.
inline void applyTable(Image& image, const uint8_t table[256], int32_t x, int32_t y, int32_t w, int32_t h) {
  const int bytes = colourBytesOf(image);
  forEachPixelIn(image, x, y, w, h, [&](uint8_t* p) {
    for (int c = 0; c < bytes; ++c) p[c] = table[p[c]];
  });
}

inline void applyTable(Image& image, const uint8_t table[256]) {
  applyTable(image, table, 0, 0, image.width, image.height);
}

inline bool isColourImage(const Image& image) { return image.bytesPerPixel == 3 || image.bytesPerPixel == 4; }
inline bool hasPixels(const Image& image) { return image.pixels != nullptr && image.width > 0 && image.height > 0; }

}  // namespace quarix
