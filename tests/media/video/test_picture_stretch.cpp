// The stretch of a window player's picture to its window: each part of the
// picture lands in the matching part of the window, rows padded beyond
// their pixels are read by their stride, and sizes the scaler cannot take
// give nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/video/picture_stretch.h"

namespace quarix {
namespace {

using Pixel = std::array<uint8_t, 4>;  // blue, green, red, unused

// Four colours whose bytes all differ, one a quadrant.
constexpr Pixel kQuadrants[4] = {{0x00, 0xFF, 0x00, 0}, {0x40, 0xFF, 0x80, 0}, {0xC0, 0x40, 0x20, 0},
                                 {0x90, 0x30, 0xE0, 0}};

// A side x side picture of the four quadrants, each row `padding` bytes
// longer than its pixels.
std::vector<uint8_t> quadrants(int32_t side, int32_t padding) {
  const int32_t row = side * 4 + padding;
  std::vector<uint8_t> pixels(static_cast<size_t>(row * side), 0xAA);
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const Pixel& colour = kQuadrants[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)];
      for (int c = 0; c < 3; ++c) pixels[static_cast<size_t>(y * row + x * 4 + c)] = colour[c];
    }
  }
  return pixels;
}

void expectNear(const uint8_t* pixel, const Pixel& wanted, int x, int y) {
  for (int c = 0; c < 3; ++c) {
    EXPECT_LE(std::abs(pixel[c] - wanted[c]), 3) << "byte " << c << " at " << x << "," << y;
  }
}

TEST(PictureStretch, EachQuadrantLandsInTheMatchingPartOfTheWindow) {
  struct Case {
    int32_t side, padding, toWidth, toHeight;
  };
  const Case cases[] = {
      {8, 0, 32, 24},   // grown, not keeping the aspect
      {16, 0, 8, 8},    // shrunk
      {8, 12, 20, 40},  // padded rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << "+" << c.padding << " to " << c.toWidth << "x" << c.toHeight);
    const std::vector<uint8_t> picture = quadrants(c.side, c.padding);
    PictureStretch stretch;
    const uint8_t* out = stretch.scale(picture.data(), c.side, c.side, c.side * 4 + c.padding, c.toWidth, c.toHeight);
    ASSERT_NE(out, nullptr);
    // The middle of each quadrant, away from the blended seams.
    for (int q = 0; q < 4; ++q) {
      const int x = (q % 2 == 0 ? 1 : 3) * c.toWidth / 4;
      const int y = (q < 2 ? 1 : 3) * c.toHeight / 4;
      expectNear(out + (static_cast<size_t>(y) * c.toWidth + x) * 4, kQuadrants[q], x, y);
    }
  }
}

TEST(PictureStretch, SizesItCannotTakeGiveNothing) {
  const std::vector<uint8_t> picture = quadrants(8, 0);
  struct Case {
    const char* what;
    int32_t width, height;
    int64_t rowBytes;
    int32_t toWidth, toHeight;
  };
  const Case cases[] = {
      {"an empty window", 8, 8, 32, 0, 10},
      {"a negative size", 8, 8, 32, 10, -4},
      {"a window too large", 8, 8, 32, PictureStretch::kMaxSide + 1, 10},
      {"rows shorter than their pixels", 8, 8, 16, 10, 10},
      {"an empty picture", 0, 8, 32, 10, 10},
  };
  PictureStretch stretch;
  for (const Case& c : cases) {
    EXPECT_EQ(stretch.scale(picture.data(), c.width, c.height, c.rowBytes, c.toWidth, c.toHeight), nullptr) << c.what;
  }
  EXPECT_EQ(stretch.scale(nullptr, 8, 8, 32, 10, 10), nullptr) << "no picture";
  // Still usable after the refusals.
  EXPECT_NE(stretch.scale(picture.data(), 8, 8, 32, 10, 10), nullptr);
}

}  // namespace
}  // namespace quarix
