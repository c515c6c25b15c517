// The inverse colour transform against its formula, over every coded byte
// in each plane beside values at the ends and the middle of the range, for
// transforms whose sums fit 32 bits and for extreme ones that need 64.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "images/apt/apt_plane_set.h"

namespace quarix::apt {
namespace {

uint8_t expected(const PlaneSetHeader& header, const std::array<int32_t, 3>& coded, size_t j) {
  int64_t sum = 0;
  for (size_t i = 0; i < 3; ++i) {
    sum += 2 * static_cast<int64_t>(header.transform[3 * i + j]) *
           (coded[i] - transformOffset(header.transform, static_cast<int32_t>(i)));
  }
  const auto value = static_cast<int32_t>((sum + 16384) >> 15);
  return static_cast<uint8_t>(std::clamp<int32_t>(value, header.minimum[j], header.maximum[j]));
}

TEST(AptPlaneSet, InverseColourTransformFollowsItsFormula) {
  constexpr std::array<int32_t, 9> kRotation = {18919, 18919, 18918, 23170, 0, -23170, 13377, -26755, 13377};
  constexpr std::array<uint8_t, 3> kZero = {0, 0, 0}, kFull = {255, 255, 255};
  const struct {
    const char* name;
    std::array<int32_t, 9> transform;
    std::array<uint8_t, 3> minimum, maximum;
  } cases[] = {
      {"a rotation", kRotation, kZero, kFull},
      {"a narrow stored range", kRotation, {20, 0, 90}, {200, 255, 91}},
      // A row with a tiny positive part has a huge offset: 64-bit sums.
      {"a huge offset", {1, -32768, -32768, 32768, 0, 0, 0, 32768, 0}, kZero, kFull},
      {"extreme coefficients", {1 << 20, -(1 << 20), 1 << 20, -(1 << 20), 1 << 20, 1 << 19, 3, -7, 1 << 20}, kZero, kFull},
  };
  const int32_t levels[] = {0, 1, 2, 64, 127, 128, 129, 200, 254, 255};
  std::vector<int32_t> everyByte(256);
  for (int32_t v = 0; v < 256; ++v) everyByte[static_cast<size_t>(v)] = v;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneSetHeader header;
    header.planeCount = 3;
    header.transform = c.transform;
    header.minimum = c.minimum;
    header.maximum = c.maximum;
    std::vector<std::array<int32_t, 3>> pixels;
    for (int32_t a : everyByte) {
      for (int32_t b : levels) {
        for (int32_t d : levels) {
          pixels.push_back({a, b, d});
          pixels.push_back({b, a, d});
          pixels.push_back({d, b, a});
        }
      }
    }
    PlaneBuffer buffer;
    buffer.width = buffer.paddedWidth = static_cast<int32_t>(pixels.size());
    buffer.height = buffer.paddedHeight = 1;
    buffer.bytesPerPixel = 4;
    buffer.offsets = {1, 0, 2};
    std::vector<uint8_t> bytes(pixels.size() * 4, 0xAB);
    buffer.pixels = bytes.data();
    for (size_t p = 0; p < pixels.size(); ++p) {
      for (size_t i = 0; i < 3; ++i) {
        bytes[p * 4 + static_cast<size_t>(buffer.offsets[i])] = static_cast<uint8_t>(pixels[p][i]);
      }
    }
    inverseColourTransform(buffer, header);
    size_t mismatches = 0;
    for (size_t p = 0; p < pixels.size(); ++p) {
      for (size_t j = 0; j < 3; ++j) {
        mismatches += bytes[p * 4 + static_cast<size_t>(buffer.offsets[j])] != expected(header, pixels[p], j) ? 1 : 0;
      }
      mismatches += bytes[p * 4 + 3] != 0xAB ? 1 : 0;  // the fourth byte is not touched
    }
    EXPECT_EQ(mismatches, 0u);
  }
}

}  // namespace
}  // namespace quarix::apt
