/*
 * Turns decoded planes into picture planes in place, inside the interleaved pixel buffer. The
 * colour transform recombines three coded planes, through lookup tables when 32-bit sums suffice
 * and in 64-bit arithmetic otherwise, while the bilevel expansion maps each plane to two levels by
 * itself. Both step from row to row by the padded width but change only the real width and height.
 * Since they overwrite their input, neither can be repeated on the same buffer.
 */
#include "images/apt/apt_plane_set.h"

#include <algorithm>
#include <cstdlib>

#include "images/apt/apt_format.h"

namespace quarix::apt {

// Sums the positive and negative coefficients separately and scales their ratio to 128. The row
// 32768, -8192, -8192 gives 16384 * 128 / 32768 = 64. A row without negatives gives 0, and one
// without positives divides by 1 instead of 0.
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

namespace {

// Each output plane j is (sum of 2 m[i][j] (y_i - off_i) + 16384) >> 15.
// When no sum can leave 32 bits, each term comes from a table by the coded
// byte; otherwise (only for extreme coefficients) the sums are taken in 64
// bits.
bool fitsThirtyTwoBits(const std::array<std::array<int64_t, 3>, 3>& m, const std::array<int64_t, 3>& offset) {
  for (size_t j = 0; j < 3; ++j) {
    int64_t bound = 16384;
    // A coded byte lies at most max(off, 255 - off) from its offset, which is 128 for an offset of
    // 128. Summing absolute values also bounds every single term and partial sum, whatever the
    // signs.
    for (size_t i = 0; i < 3; ++i) bound += std::abs(m[j][i]) * std::max(offset[i], 255 - offset[i]);
    if (bound >= (int64_t{1} << 31)) return false;
  }
  return true;
}

}  // namespace

void inverseColourTransform(const PlaneBuffer& buffer, const PlaneSetHeader& header) {
  std::array<int64_t, 3> offset{};
  for (int32_t i = 0; i < 3; ++i) offset[static_cast<size_t>(i)] = transformOffset(header.transform, i);
  // Doubled coefficients by output plane j and coded plane i.
  std::array<std::array<int64_t, 3>, 3> m{};
  for (size_t j = 0; j < 3; ++j) {
    // The indices are swapped against the row-major header: the transpose serves as the inverse. A
    // coefficient of 16384 doubles to 32768, so a distance of 10 from the offset contributes 10
    // after the shift by 15.
    for (size_t i = 0; i < 3; ++i) m[j][i] = 2 * static_cast<int64_t>(header.transform[3 * i + j]);
  }
  const std::ptrdiff_t o0 = buffer.offsets[0], o1 = buffer.offsets[1], o2 = buffer.offsets[2];
  const auto clamped = [&](int32_t value, size_t j) {
    const int32_t low = header.minimum[j], high = header.maximum[j];
    value = value < low ? low : value;
    return static_cast<uint8_t>(value > high ? high : value);
  };
  if (fitsThirtyTwoBits(m, offset)) {
    // terms[j][i][y] = 2 m[i][j] (y - off_i), the rounding folded into i = 0.
    std::array<std::array<std::array<int32_t, 256>, 3>, 3> terms;
    for (size_t j = 0; j < 3; ++j) {
      for (size_t i = 0; i < 3; ++i) {
        for (int64_t y = 0; y < 256; ++y) {
          // Each pixel adds one entry from each of the three tables, so the rounding constant must
          // be in exactly one of them.
          terms[j][i][static_cast<size_t>(y)] = static_cast<int32_t>(m[j][i] * (y - offset[i]) + (i == 0 ? 16384 : 0));
        }
      }
    }
    for (int32_t row = 0; row < buffer.height; ++row) {
      uint8_t* pixel = buffer.pixels + static_cast<std::ptrdiff_t>(row) * buffer.paddedWidth * buffer.bytesPerPixel;
      for (int32_t column = 0; column < buffer.width; ++column, pixel += buffer.bytesPerPixel) {
        const uint8_t y0 = pixel[o0], y1 = pixel[o1], y2 = pixel[o2];
        const auto output = [&](size_t j) {
          return clamped((terms[j][0][y0] + terms[j][1][y1] + terms[j][2][y2]) >> 15, j);
        };
        // All three results are computed before any is stored, because each depends on all three
        // coded bytes and the stores overwrite them.
        const uint8_t v0 = output(0), v1 = output(1), v2 = output(2);
        pixel[o0] = v0;
        pixel[o1] = v1;
        pixel[o2] = v2;
      }
    }
    return;
  }
  for (int32_t row = 0; row < buffer.height; ++row) {
    uint8_t* pixel = buffer.pixels + static_cast<std::ptrdiff_t>(row) * buffer.paddedWidth * buffer.bytesPerPixel;
    for (int32_t column = 0; column < buffer.width; ++column, pixel += buffer.bytesPerPixel) {
      const int64_t c0 = pixel[o0] - offset[0];
      const int64_t c1 = pixel[o1] - offset[1];
      const int64_t c2 = pixel[o2] - offset[2];
      const auto output = [&](size_t j) {
        return clamped(static_cast<int32_t>((m[j][0] * c0 + m[j][1] * c1 + m[j][2] * c2 + 16384) >> 15), j);
      };
      const uint8_t v0 = output(0), v1 = output(1), v2 = output(2);
      pixel[o0] = v0;
      pixel[o1] = v1;
      pixel[o2] = v2;
    }
  }
}

void expandBilevel(const PlaneBuffer& buffer, const PlaneSetHeader& header) {
  for (int32_t p = 0; p < header.planeCount; ++p) {
    // With a minimum of 20 and a maximum of 200, a coded 0 becomes 20 and a 1 becomes 200. A
    // second run would turn that 20 into 200 as well.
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
