// The resize primitive behind the software mipmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderers/image_resize.h"

namespace quarix {
namespace {

// Runs resizePixels on small hand-written images and compares the output bytes. Both views give a
// pointer, a width, a height and the bytes from one row to the next, so padding can sit between
// rows. The tests cover nearest and linear sampling, padded rows, and views that must be refused
// with false.
TEST(ImageResize, NearestHalvingPicksOnePixelOfEachBlock) {
  // 4 × 2, one channel; each 2 × 2 block is uniform.
  const std::vector<uint8_t> source = {10, 10, 200, 200,  //
                                       10, 10, 200, 200};
  std::vector<uint8_t> out(2, 0);
  ASSERT_TRUE(resizePixels({source.data(), 4, 2, 4}, {out.data(), 2, 1, 2}, 1, ResizeFilter::Nearest));
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 200}));
}

TEST(ImageResize, LinearBlendsNeighbours) {
  const std::vector<uint8_t> source = {0, 0, 0, 255, 100, 200, 0, 255};  // 2 × 1 RGBA
  std::vector<uint8_t> out(4, 0);
  // Two pixels shrink to one, which lies midway between them: red (0 + 100) / 2 = 50, green (0 +
  // 200) / 2 = 100, and alpha stays 255 because both ends agree.
  ASSERT_TRUE(resizePixels({source.data(), 2, 1, 8}, {out.data(), 1, 1, 4}, 4, ResizeFilter::Linear));
  EXPECT_EQ(out, (std::vector<uint8_t>{50, 100, 0, 255}));
}

TEST(ImageResize, RowStridesAreHonoured) {
  // 2 × 2 RGB with 2 padding bytes per row, grown to 4 × 4.
  const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 99, 99,  //
                                       7, 8, 9, 10, 11, 12, 99, 99};
  std::vector<uint8_t> out(4 * 4 * 3, 0);
  ASSERT_TRUE(resizePixels({source.data(), 2, 2, 8}, {out.data(), 4, 4, 12}, 3, ResizeFilter::Nearest));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[3 * 3 + 2], 6) << "last pixel of the first row";
  // Byte 45 is red of column 3, row 3, which comes from source pixel (1, 1). Reading the rows as
  // tightly packed would start the second one at the 99s.
  EXPECT_EQ(out[3 * 12 + 3 * 3], 10) << "bottom-right pixel, no padding byte";
}

TEST(ImageResize, RefusesInconsistentViews) {
  std::vector<uint8_t> pixels(16, 0);
  // Each row breaks one rule and keeps the rest valid, so a refusal can be pinned on it. Two RGBA
  // pixels need 8 bytes, hence the stride of 7.
  const struct {
    const char* reason;
    PixelView source;
    MutablePixelView destination;
    int32_t channels;
  } rows[] = {
      {"no source", {nullptr, 2, 2, 8}, {pixels.data(), 1, 1, 4}, 4},
      {"row shorter than a row of pixels", {pixels.data(), 2, 2, 7}, {pixels.data(), 1, 1, 4}, 4},
      {"empty destination", {pixels.data(), 2, 2, 8}, {pixels.data(), 0, 1, 4}, 4},
      {"five channels", {pixels.data(), 1, 1, 5}, {pixels.data(), 1, 1, 5}, 5},
  };
  for (const auto& row : rows)
    EXPECT_FALSE(resizePixels(row.source, row.destination, row.channels, ResizeFilter::Nearest)) << row.reason;
}

}  // namespace
}  // namespace quarix
