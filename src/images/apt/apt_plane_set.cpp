#include "images/apt/apt_plane_set.h"

#include "images/apt/apt_format.h"

namespace quarix::apt {

int32_t transformOffset(const std::array<int32_t, 9>& transform, int32_t row) {
  int64_t positive = 0;
  int64_t negative = 0;
  for (int32_t j = 0; j < 3; ++j) {
    const int32_t m = transform[static_cast<size_t>(3 * row + j)];
    if (m > 0) positive += m;
    if (m < 0) negative -= m;
  }
  if (positive == 0) positive = 1;
  return static_cast<int32_t>(negative * 128 / positive);
}

void inverseColourTransform(const PlaneBuffer& buffer, const PlaneSetHeader& header) {
  std::array<int64_t, 3> offset{};
  for (int32_t i = 0; i < 3; ++i) offset[static_cast<size_t>(i)] = transformOffset(header.transform, i);
  for (int32_t row = 0; row < buffer.height; ++row) {
    uint8_t* pixel = buffer.pixels + static_cast<std::ptrdiff_t>(row) * buffer.paddedWidth * buffer.bytesPerPixel;
    for (int32_t column = 0; column < buffer.width; ++column, pixel += buffer.bytesPerPixel) {
      std::array<int64_t, 3> coded{};
      for (int32_t i = 0; i < 3; ++i) {
        coded[static_cast<size_t>(i)] = pixel[buffer.offsets[static_cast<size_t>(i)]] - offset[static_cast<size_t>(i)];
      }
      for (int32_t j = 0; j < 3; ++j) {
        int64_t sum = 0;
        for (int32_t i = 0; i < 3; ++i) {
          sum += 2 * static_cast<int64_t>(header.transform[static_cast<size_t>(3 * i + j)]) * coded[static_cast<size_t>(i)];
        }
        const auto value = static_cast<int32_t>((sum + 16384) >> 15);
        pixel[buffer.offsets[static_cast<size_t>(j)]] = static_cast<uint8_t>(
            clampTo(value, header.minimum[static_cast<size_t>(j)], header.maximum[static_cast<size_t>(j)]));
      }
    }
  }
}

void expandBilevel(const PlaneBuffer& buffer, const PlaneSetHeader& header) {
  for (int32_t p = 0; p < header.planeCount; ++p) {
    const uint8_t low = header.minimum[static_cast<size_t>(p)];
    const uint8_t high = header.maximum[static_cast<size_t>(p)];
    for (int32_t row = 0; row < buffer.height; ++row) {
      uint8_t* pixel = buffer.plane(p) + static_cast<std::ptrdiff_t>(row) * buffer.paddedWidth * buffer.bytesPerPixel;
      for (int32_t column = 0; column < buffer.width; ++column, pixel += buffer.bytesPerPixel) {
        *pixel = *pixel == 0 ? low : high;
      }
    }
  }
}

}  // namespace quarix::apt
