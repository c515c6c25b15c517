/*
 * Resizes interleaved 8-bit pixels by walking the destination and mapping each pixel centre back
 * into the source. resizePixels checks both views before either filter runs, so the filters index
 * without checks of their own. Rows are found through rowBytes, and padding bytes after a row's
 * pixels are left untouched.
 */
#include "renderers/image_resize.h"

#include <algorithm>
#include <cmath>

namespace quarix {

namespace {

bool validView(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels) {
  return pixels != nullptr && width > 0 && height > 0 && rowBytes >= width * channels;
}

void resizeNearest(const PixelView& s, const MutablePixelView& d, int32_t channels) {
  for (int32_t y = 0; y < d.height; ++y) {
    // Whole-number form of (y + 0.5) * source / destination, with the product in 64 bits. From 4
    // rows to 2, row 0 gives 1 * 4 / 4 = 1 and row 1 gives 3 * 4 / 4 = 3.
    const int32_t sy = std::min(s.height - 1, static_cast<int32_t>((static_cast<int64_t>(y) * 2 + 1) * s.height / (2 * d.height)));
    const uint8_t* sourceRow = s.pixels + static_cast<int64_t>(sy) * s.rowBytes;
    uint8_t* row = d.pixels + static_cast<int64_t>(y) * d.rowBytes;
    for (int32_t x = 0; x < d.width; ++x) {
      const int32_t sx = std::min(s.width - 1, static_cast<int32_t>((static_cast<int64_t>(x) * 2 + 1) * s.width / (2 * d.width)));
      for (int32_t c = 0; c < channels; ++c) row[x * channels + c] = sourceRow[sx * channels + c];
    }
  }
}

// The source coordinate of a destination pixel centre, clamped to the
// source's pixel centres, split into a cell and a weight.
void sampleAxis(int32_t at, int32_t destinationSize, int32_t sourceSize, int32_t& first, float& weight) {
  // From 2 pixels to 4, pixel 0 lands on -0.25 and is clamped to 0, while pixel 1 lands on 0.25:
  // cell 0, weight 0.25.
  float position = (static_cast<float>(at) + 0.5f) * static_cast<float>(sourceSize) / static_cast<float>(destinationSize) - 0.5f;
  position = std::clamp(position, 0.0f, static_cast<float>(sourceSize - 1));
  // The cast rounds down, as the clamp has removed negative positions.
  first = std::min(sourceSize - 1, static_cast<int32_t>(position));
  weight = position - static_cast<float>(first);
}

// Blends at most four source pixels however strong the reduction: from 8 to 2, an axis reads only
// pixels 1, 2, 5 and 6.
void resizeLinear(const PixelView& s, const MutablePixelView& d, int32_t channels) {
  for (int32_t y = 0; y < d.height; ++y) {
    int32_t y0 = 0;
    float wy = 0.0f;
    sampleAxis(y, d.height, s.height, y0, wy);
    // On the last row there is no next one, so the row is blended with itself.
    const int32_t y1 = std::min(s.height - 1, y0 + 1);
    const uint8_t* r0 = s.pixels + static_cast<int64_t>(y0) * s.rowBytes;
    const uint8_t* r1 = s.pixels + static_cast<int64_t>(y1) * s.rowBytes;
    uint8_t* row = d.pixels + static_cast<int64_t>(y) * d.rowBytes;
    for (int32_t x = 0; x < d.width; ++x) {
      int32_t x0 = 0;
      float wx = 0.0f;
      sampleAxis(x, d.width, s.width, x0, wx);
      const int32_t x1 = std::min(s.width - 1, x0 + 1);
      for (int32_t c = 0; c < channels; ++c) {
        const float top = r0[x0 * channels + c] * (1.0f - wx) + r0[x1 * channels + c] * wx;
        const float bottom = r1[x0 * channels + c] * (1.0f - wx) + r1[x1 * channels + c] * wx;
        // The weights add up to one, which keeps the result within a byte.
        row[x * channels + c] = static_cast<uint8_t>(std::lround(top * (1.0f - wy) + bottom * wy));
      }
    }
  }
}

}  // namespace

bool resizePixels(const PixelView& source, const MutablePixelView& destination, int32_t channels,
                  ResizeFilter filter) {
  // Checked first because validView multiplies by it.
  if (channels < 1 || channels > 4) return false;
  if (!validView(source.pixels, source.width, source.height, source.rowBytes, channels)) return false;
  if (!validView(destination.pixels, destination.width, destination.height, destination.rowBytes, channels))
    return false;
  // The buffers must not overlap, since source pixels are still read after the first ones are
  // written.
  if (filter == ResizeFilter::Linear)
    resizeLinear(source, destination, channels);
  else
    resizeNearest(source, destination, channels);
  return true;
}

}  // namespace quarix
