/*
 * Reduces a picture to one solid-or-clear bit per pixel and tells whether a point on an object
 * lands on a solid one. The builder picks the channel to test from the pixel layout and packs the
 * bits row by row; solidAt reads them with the same index formula, so the two must change
 * together. pictureHitAt first checks the point against the native size, then scales it again for
 * the mask.
 */
#include "pictures/alpha_hit_mask.h"

#include <cmath>

#include "images/image.h"

namespace quarix {
namespace {

constexpr int32_t kBitsPerWord = 32;

bool insideGrid(float column, float row, float width, float height) {
  return column >= 0.0f && row >= 0.0f && column < width && row < height;
}

}  // namespace

bool AlphaHitMask::solidAt(int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= width || row >= height || !words) return false;
  // With width 10, column 5 of row 3 is bit 35: word 1, bit 3. The 64-bit index keeps large
  // pictures from overflowing.
  const int64_t bit = static_cast<int64_t>(row) * width + column;
  return (words[bit / kBitsPerWord] >> (bit % kBitsPerWord) & 1u) != 0;
}

std::unique_ptr<AlphaHitMask> buildAlphaHitMask(const Image& picture) {
  if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return nullptr;
  int32_t channel = 0;
  uint8_t threshold = 0;
  if (picture.type == kImageGrey) {
    threshold = kOneChannelHitThreshold;
  } else if (picture.type == kImageRgba) {
    channel = 3;
    threshold = kAlphaHitThreshold;
  } else {
    return nullptr;
  }
  auto mask = std::make_unique<AlphaHitMask>();
  mask->width = picture.width;
  mask->height = picture.height;
  const int64_t bits = static_cast<int64_t>(picture.width) * picture.height;
  // Rounds up, so 100 bits take 4 words.
  const int64_t wordCount = (bits + kBitsPerWord - 1) / kBitsPerWord;
  // make_unique zeroes the words, so the loop only has to set solid bits.
  mask->words = std::make_unique<uint32_t[]>(static_cast<size_t>(wordCount));
  for (int32_t row = 0; row < picture.height; ++row) {
    // Image rows run bottom-up; the mask's run from the top.
    const uint8_t* source = picture.row(picture.height - 1 - row);
    for (int32_t column = 0; column < picture.width; ++column) {
      if (source[static_cast<int64_t>(column) * picture.bytesPerPixel + channel] <= threshold) continue;
      const int64_t bit = static_cast<int64_t>(row) * picture.width + column;
      mask->words[bit / kBitsPerWord] |= 1u << (bit % kBitsPerWord);
    }
  }
  return mask;
}

bool pictureHitAt(const AlphaHitMask* mask, Vec2 point, Vec2 size, Vec2 native) {
  if (size.x <= 0.0f || size.y <= 0.0f) return false;
  const float column = std::floor(native.x / size.x * point.x);
  const float row = std::floor(native.y / size.y * point.y);
  if (!insideGrid(column, row, native.x, native.y)) return false;
  // Without a mask the whole rectangle counts as hit.
  if (mask == nullptr) return true;
  const auto maskColumn = static_cast<int32_t>(std::floor(static_cast<float>(mask->width) / size.x * point.x));
  const auto maskRow = static_cast<int32_t>(std::floor(static_cast<float>(mask->height) / size.y * point.y));
  return mask->solidAt(maskColumn, maskRow);
}

}  // namespace quarix
