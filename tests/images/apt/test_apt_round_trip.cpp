// Encoding then decoding: at quality 1 the picture comes back exactly; at
// any quality the reader rebuilds exactly what the writer's closed loop
// predicted it would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "images/apt/apt.h"
#include "images/apt/apt_colour.h"
#include "images/image.h"

namespace quarix {
namespace {

// Gradients with texture and a hard edge: every predictor mode gets used.
std::unique_ptr<Image> picture(uint32_t type, int width, int height, uint32_t seed) {
  // The generator is seeded by the caller, so a failing picture can be made again. The top four
  // bits of the state give noise from -8 to 7. The base is a slope that differs by channel: at x =
  // 10, y = 20 channel 0 gets 10 + 60 = 70 and channel 2 gets 30 + 20 = 50. The right half is
  // raised by 60, so the sum can reach 322 and has to be clamped before the cast, which would
  // otherwise wrap it.
  std::unique_ptr<Image> image(newImage(type, width, height));
  uint32_t state = seed;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = image->pixel(x, y);
      for (int c = 0; c < image->bytesPerPixel; ++c) {
        state = state * 1664525u + 1013904223u;
        const int noise = static_cast<int>(state >> 28) - 8;
        const int base = (x * (c + 1) + y * (3 - c)) % 256 + (x > width / 2 ? 60 : 0);
        pixel[c] = static_cast<uint8_t>(std::clamp(base + noise, 0, 255));
      }
    }
  }
  return image;
}

TEST(AptRoundTrip, SizesTypesAndQualities) {
  // A single pixel, then one short of a 128 x 64 tile, exactly one tile, one past it, and a
  // picture of several tiles.
  const int sizes[][2] = {{1, 1}, {127, 63}, {128, 64}, {129, 65}, {300, 200}};
  const uint32_t types[] = {kImageGrey, kImageRgb, kImageRgba};
  const float qualities[] = {0.0f, 0.5f, 0.75f, 0.89f, 0.9f, 0.97f, 1.0f};
  for (const auto& size : sizes) {
    for (uint32_t type : types) {
      const auto source = picture(type, size[0], size[1], static_cast<uint32_t>(size[0] * 7 + type));
      for (float quality : qualities) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " type " << type << " quality " << quality);
        Image* rebuiltRaw = nullptr;
        const std::string stream = aptEncode(*source, quality, &rebuiltRaw);
        // The encoder hands over a raw pointer that the test must free. It is wrapped before the
        // first assertion, since a failed ASSERT returns from the test at once.
        std::unique_ptr<Image> rebuilt(rebuiltRaw);
        ASSERT_FALSE(stream.empty());
        ASSERT_NE(rebuilt, nullptr);
        float stored = -1;
        std::unique_ptr<Image> decoded(
            aptDecode(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), &stored));
        ASSERT_NE(decoded, nullptr);
        // The stream keeps whole hundredths, cut off and not rounded. 0.9f lies just under 0.9, so
        // the product is 89.999997..., 89 is stored and 0.89 is read back. The expectation repeats
        // the same steps in double to land on the same integer.
        EXPECT_EQ(stored, static_cast<float>(static_cast<int>(static_cast<double>(quality) * 100.0)) / 100.0f);
        ASSERT_EQ(decoded->type, type);
        ASSERT_EQ(decoded->width, size[0]);
        ASSERT_EQ(decoded->height, size[1]);
        // Compared with the writer's reconstruction, not the source, because below quality 1 the
        // source may differ while reader and writer must still agree on every byte.
        EXPECT_EQ(std::memcmp(decoded->pixels, rebuilt->pixels, static_cast<size_t>(decoded->byteSize)), 0)
            << "the reader drifted from the writer's reconstruction";
        if (quality == 1.0f) {
          EXPECT_EQ(std::memcmp(decoded->pixels, source->pixels, static_cast<size_t>(decoded->byteSize)), 0)
              << "quality 1 is lossless";
        }
      }
    }
  }
}

TEST(AptRoundTrip, TwoValuedPlanesAreBilevelAndExact) {
  std::unique_ptr<Image> image(newImage(kImageGrey, 200, 70));
  // Runs of 7 bytes of 12 followed by 14 bytes of 240, so exactly two values occur.
  for (int64_t i = 0; i < image->byteSize; ++i) image->pixels[i] = (i / 7) % 3 == 0 ? 12 : 240;
  const std::string stream = aptEncode(*image, 1.0f);
  ASSERT_GT(stream.size(), 19u);
  // Byte 19 follows the 18 container bytes and the plane count of the first set.
  EXPECT_EQ(static_cast<uint8_t>(stream[19]), 3) << "mode byte of the set";
  std::unique_ptr<Image> decoded(aptDecode(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), nullptr));
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(std::memcmp(decoded->pixels, image->pixels, static_cast<size_t>(image->byteSize)), 0);
}

TEST(AptRoundTrip, RefusedInputs) {
  // Each input is wrong in one way: a valid quality with a refused type, then a valid type with a
  // quality just outside 0 to 1. Refusal shows as an empty stream.
  std::unique_ptr<Image> bgr(newImage(kImageBgr, 4, 4));
  EXPECT_TRUE(aptEncode(*bgr, 1.0f).empty());
  std::unique_ptr<Image> grey(newImage(kImageGrey, 4, 4));
  EXPECT_TRUE(aptEncode(*grey, 1.5f).empty());
  EXPECT_TRUE(aptEncode(*grey, -0.1f).empty());
}

}  // namespace
}  // namespace quarix

namespace quarix {
namespace {

// Pictures that broke the colour transform: its offset wrapped for rows
// whose positive part sums above 1, and flat or grey covariances gave the
// eigenvector formula 0/0. Bright picture edges pushed predictions past hi.
TEST(AptRoundTrip, ColourTransformFaults) {
  struct Case {
    const char* name;
    int kind;
    int mode;      // expected mode byte of the colour set, -1: either
    int maxError;  // at quality 0.9
  };
  const Case cases[] = {
      {"blue and yellow checks", 0, 2, 4},
      {"grey ramp", 1, -1, 8},
      {"flat colour", 2, 2, 0},
      {"bright right and bottom edges", 3, -1, 16},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Image> image(newImage(kImageRgb, 200, 100));
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        uint8_t* p = image->pixel(x, y);
        const bool blue = (x / 20 + y / 20) % 2 != 0;
        // The last 4 columns and last 3 rows, which border the padding, as 200 x 100 fills neither
        // tile direction evenly.
        const bool edge = x >= 196 || y >= 97;
        switch (c.kind) {
          case 0: p[0] = blue ? 0 : 255, p[1] = blue ? 0 : 255, p[2] = blue ? 255 : 0; break;
          // The largest value is 199 + 49 = 248, so the ramp never wraps.
          case 1: p[0] = p[1] = p[2] = static_cast<uint8_t>(x + y / 2); break;
          case 2: p[0] = 10, p[1] = 200, p[2] = 30; break;
          default:
            p[0] = edge ? 255 : static_cast<uint8_t>(x / 2);
            p[1] = edge ? 255 : static_cast<uint8_t>(40 + y);
            p[2] = edge ? 250 : 60;
        }
      }
    }
    Image* rebuiltRaw = nullptr;
    const std::string stream = aptEncode(*image, 0.9f, &rebuiltRaw);
    std::unique_ptr<Image> rebuilt(rebuiltRaw);
    ASSERT_GT(stream.size(), 19u) << c.name;
    if (c.mode >= 0) {
      EXPECT_EQ(static_cast<uint8_t>(stream[19]), c.mode) << c.name;
    }
    std::unique_ptr<Image> decoded(aptDecode(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), nullptr));
    ASSERT_NE(decoded, nullptr) << c.name;
    // Agreement with the writer comes first; the error against the source below then measures only
    // what the coding itself lost.
    EXPECT_EQ(std::memcmp(decoded->pixels, rebuilt->pixels, static_cast<size_t>(decoded->byteSize)), 0) << c.name;
    int worst = 0;
    for (int64_t i = 0; i < image->byteSize; ++i) worst = std::max(worst, std::abs(decoded->pixels[i] - image->pixels[i]));
    EXPECT_LE(worst, c.maxError) << c.name;
  }
}

TEST(AptRoundTrip, EigenSolverOnDegenerateMatrices) {
  // Declared in the codec's own header; checked here on rank-deficient input.
  std::array<double, 3> values{};
  std::array<double, 9> vectors{};
  // All ones has the eigenvalues 3, 0 and 0.
  const std::array<double, 9> rankOne = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(apt::symmetricEigen(rankOne, values, vectors));
  EXPECT_NEAR(values[0], 3.0, 1e-9);
  EXPECT_NEAR(values[1], 0.0, 1e-9);
  // The double eigenvalue 0 leaves its two vectors free to turn within a plane, so no particular
  // vectors can be expected; only unit length and right angles between the rows are checked.
  for (int r = 0; r < 3; ++r) {
    for (int s = 0; s < 3; ++s) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += vectors[static_cast<size_t>(3 * r + k)] * vectors[static_cast<size_t>(3 * s + k)];
      EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-9) << "rows must be orthonormal";
    }
  }
}

}  // namespace
}  // namespace quarix

namespace quarix {
namespace {

TEST(AptRoundTrip, StepSchedule) {
  struct Case {
    float quality;
    std::vector<int> steps;
  };
  // The twelve steps must grow as quality falls. 0.97 already gives the same steps as 1, while
  // 0.96 gives 2 throughout, which pins the point where the schedule leaves 1.
  const Case cases[] = {
      {0.75f, {3, 3, 3, 3, 3, 4, 5, 6, 7, 8, 10, 12}},
      {0.0f, {10, 12, 15, 19, 23, 28, 35, 43, 54, 67, 84, 105}},
      {0.97f, std::vector<int>(12, 1)},  // the formula's b = 1: all 1
      {0.96f, std::vector<int>(12, 2)},
      {1.0f, std::vector<int>(12, 1)},
  };
  std::unique_ptr<Image> image(newImage(kImageGrey, 8, 8));
  for (int64_t i = 0; i < image->byteSize; ++i) image->pixels[i] = static_cast<uint8_t>(i * 3);
  for (const Case& c : cases) {
    const std::string stream = aptEncode(*image, c.quality);
    // The steps fill bytes 20 to 31, after the 18 container bytes, the plane count and the mode,
    // so a shorter stream could not be indexed.
    ASSERT_GE(stream.size(), 32u);
    std::vector<int> steps;
    for (size_t i = 20; i < 32; ++i) steps.push_back(static_cast<uint8_t>(stream[i]));
    EXPECT_EQ(steps, c.steps) << "quality " << c.quality;
  }
}

}  // namespace
}  // namespace quarix
