#pragma once
// One plane set of an APT1 stream as both sides see it: its byte header
// and the steps that turn coded planes back into picture planes (the
// inverse colour transform and the bilevel expansion).

#include <array>
#include <cstddef>
#include <cstdint>

namespace quarix::apt {

struct PlaneSetHeader {
  int32_t planeCount = 1;
  int32_t mode = 0;
  std::array<int32_t, 9> transform{};  // row-major, units of 1/32768
  std::array<uint8_t, 12> steps{};
  std::array<uint8_t, 3> minimum{};
  std::array<uint8_t, 3> maximum{};
  int32_t lo = 0;
  int32_t hi = 255;
};

// The interleaved padded buffer and the planes of the current set.
struct PlaneBuffer {
  uint8_t* pixels = nullptr;
  int32_t paddedWidth = 0;
  int32_t paddedHeight = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 1;
  std::array<int32_t, 3> offsets{};

  uint8_t* plane(int32_t index) const { return pixels + offsets[static_cast<std::size_t>(index)]; }
};

// off_i of the transform's row i: keeps the coded values non-negative.
int32_t transformOffset(const std::array<int32_t, 9>& transform, int32_t row);

// Over the real area: the coded planes y0..y2 become the source planes.
void inverseColourTransform(const PlaneBuffer& buffer, const PlaneSetHeader& header);
// Over the real area: 0 becomes the plane's minimum, anything else its maximum.
void expandBilevel(const PlaneBuffer& buffer, const PlaneSetHeader& header);

}  // namespace quarix::apt
