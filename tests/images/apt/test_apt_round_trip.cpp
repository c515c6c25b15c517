// Encoding then decoding: at quality 1 the picture comes back exactly; at
// any quality the reader rebuilds exactly what the writer's closed loop
// predicted it would.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "images/apt/apt.h"
#include "images/image.h"

namespace quarix {
namespace {

// Gradients with texture and a hard edge: every predictor mode gets used.
std::unique_ptr<Image> picture(uint32_t type, int width, int height, uint32_t seed) {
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
        std::unique_ptr<Image> rebuilt(rebuiltRaw);
        ASSERT_FALSE(stream.empty());
        ASSERT_NE(rebuilt, nullptr);
        float stored = -1;
        std::unique_ptr<Image> decoded(
            aptDecode(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), &stored));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(stored, static_cast<float>(static_cast<int>(static_cast<double>(quality) * 100.0)) / 100.0f);
        ASSERT_EQ(decoded->type, type);
        ASSERT_EQ(decoded->width, size[0]);
        ASSERT_EQ(decoded->height, size[1]);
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
  for (int64_t i = 0; i < image->byteSize; ++i) image->pixels[i] = (i / 7) % 3 == 0 ? 12 : 240;
  const std::string stream = aptEncode(*image, 1.0f);
  ASSERT_GT(stream.size(), 19u);
  EXPECT_EQ(static_cast<uint8_t>(stream[19]), 3) << "mode byte of the set";
  std::unique_ptr<Image> decoded(aptDecode(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), nullptr));
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(std::memcmp(decoded->pixels, image->pixels, static_cast<size_t>(image->byteSize)), 0);
}

TEST(AptRoundTrip, RefusedInputs) {
  std::unique_ptr<Image> bgr(newImage(kImageBgr, 4, 4));
  EXPECT_TRUE(aptEncode(*bgr, 1.0f).empty());
  std::unique_ptr<Image> grey(newImage(kImageGrey, 4, 4));
  EXPECT_TRUE(aptEncode(*grey, 1.5f).empty());
  EXPECT_TRUE(aptEncode(*grey, -0.1f).empty());
}

}  // namespace
}  // namespace quarix
