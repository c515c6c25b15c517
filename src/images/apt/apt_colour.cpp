/*
 * Rewrites an image's three colour channels along the axes on which its colours vary most. The
 * covariance of the visible pixels goes through an eigenvalue solver, whose sorted vectors become
 * the rows of a fixed-point transform. That transform is then applied to all pixels, padding
 * included. A false result means the pixels are unchanged, but the transform array may already be
 * partly or wholly written and must not be used.
 */
#include "images/apt/apt_colour.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "images/apt/apt_format.h"

namespace quarix::apt {

// Cyclic Jacobi method: each rotation brings one off-diagonal pair to zero, until the diagonal
// holds the eigenvalues. The matrix is row-major and must be symmetric. Values come out largest
// first, with their unit vectors as rows of `vectors`. For {2,1,0, 1,2,0, 0,0,1} one 45-degree
// rotation gives the values 3, 1, 1 and the first row (0.707, 0.707, 0).
bool symmetricEigen(const std::array<double, 9>& matrix, std::array<double, 3>& values,
                    std::array<double, 9>& vectors) {
  double a[3][3];
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = matrix[static_cast<size_t>(3 * i + j)];
  }
  // Sweeps end early once the off-diagonal part is negligible; 64 is only a ceiling.
  for (int sweep = 0; sweep < 64; ++sweep) {
    // The upper triangle is enough, as the rotations keep the matrix symmetric.
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (!(off > 1e-30)) break;
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        // Already zero, and a divisor in the next line.
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        // Tangent of the smaller of the two possible rotation angles, so it stays within -1 to 1.
        // Equal diagonal entries give theta 0 and t 1, a turn of 45 degrees.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        // Columns first, then rows: both halves are needed to keep the eigenvalues and the
        // symmetry. The old pair is copied because the first assignment overwrites one of them.
        for (int k = 0; k < 3; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        // Collects the rotations, so that the columns of v end up as the eigenvectors.
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  std::array<int, 3> order = {0, 1, 2};
  // Sorts column numbers rather than values, so each value keeps its own vector.
  std::sort(order.begin(), order.end(), [&](int x, int y) { return a[x][x] > a[y][y]; });
  for (int r = 0; r < 3; ++r) {
    const int column = order[static_cast<size_t>(r)];
    values[static_cast<size_t>(r)] = a[column][column];
    for (int k = 0; k < 3; ++k) vectors[static_cast<size_t>(3 * r + k)] = v[k][column];
  }
  for (double x : values) {
    // NaN or infinity in the input surfaces here instead of in the transform.
    if (!std::isfinite(x)) return false;
  }
  for (double x : vectors) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

bool decorrelate(const PlaneBuffer& buffer, std::array<int32_t, 9>& transform) {
  // Integer sums are exact (and so equal to sums of doubles, which stay far
  // below 2^53 here); the products matrix is symmetric.
  std::array<uint64_t, 3> integerSum{};
  std::array<uint64_t, 9> integerProducts{};
  const std::ptrdiff_t o0 = buffer.offsets[0], o1 = buffer.offsets[1], o2 = buffer.offsets[2];
  for (int32_t row = 0; row < buffer.height; ++row) {
    // Rows are paddedWidth apart but only `width` pixels are counted, so the padding does not
    // influence the axes.
    const uint8_t* pixel = buffer.pixels + static_cast<std::ptrdiff_t>(row) * buffer.paddedWidth * buffer.bytesPerPixel;
    std::array<uint64_t, 3> rowSum{};
    std::array<uint64_t, 6> rowProducts{};
    for (int32_t column = 0; column < buffer.width; ++column, pixel += buffer.bytesPerPixel) {
      const uint32_t x0 = pixel[o0], x1 = pixel[o1], x2 = pixel[o2];
      rowSum[0] += x0, rowSum[1] += x1, rowSum[2] += x2;
      rowProducts[0] += x0 * x0, rowProducts[1] += x0 * x1, rowProducts[2] += x0 * x2;
      rowProducts[3] += x1 * x1, rowProducts[4] += x1 * x2, rowProducts[5] += x2 * x2;
    }
    for (size_t i = 0; i < 3; ++i) integerSum[i] += rowSum[i];
    // Places of the six distinct products in the 3x3 matrix. Product 1, at {0, 1}, goes to element
    // 1 and is mirrored to element 3.
    constexpr size_t kPlaces[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
    for (size_t k = 0; k < 6; ++k) {
      integerProducts[3 * kPlaces[k][0] + kPlaces[k][1]] += rowProducts[k];
      if (kPlaces[k][0] != kPlaces[k][1]) integerProducts[3 * kPlaces[k][1] + kPlaces[k][0]] += rowProducts[k];
    }
  }
  std::array<double, 3> sum{};
  std::array<double, 9> products{};
  for (size_t i = 0; i < 3; ++i) sum[i] = static_cast<double>(integerSum[i]);
  for (size_t i = 0; i < 9; ++i) products[i] = static_cast<double>(integerProducts[i]);
  // For an empty picture this is 0; the divisions then give NaN, which the negated flatness test
  // below turns into false.
  const double count = static_cast<double>(buffer.width) * buffer.height;
  std::array<double, 9> covariance{};
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      // Mean of the products minus product of the means. A channel with the two values 10 and 20
      // has 250 - 15 * 15 = 25 as its variance.
      covariance[static_cast<size_t>(3 * i + j)] =
          products[static_cast<size_t>(3 * i + j)] / count - (sum[static_cast<size_t>(i)] / count) * (sum[static_cast<size_t>(j)] / count);
    }
  }
  // A flat picture has no colour axis to find.
  if (!(covariance[0] + covariance[4] + covariance[8] > 1e-9)) return false;
  std::array<double, 3> values{};
  std::array<double, 9> vectors{};
  if (!symmetricEigen(covariance, values, vectors)) return false;
  for (int32_t r = 0; r < 3; ++r) {
    double length = 0, total = 0;
    for (int32_t k = 0; k < 3; ++k) {
      length += vectors[static_cast<size_t>(3 * r + k)] * vectors[static_cast<size_t>(3 * r + k)];
      total += vectors[static_cast<size_t>(3 * r + k)];
    }
    length = std::sqrt(length);
    // Unit vectors have a length near 1; written as a negation, the test refuses NaN as well.
    if (!(length > 0.5)) return false;
    // An eigenvector may point either way. Turning it so that its parts sum to zero or more makes
    // brighter greys give larger values: (-0.6, -0.6, -0.5) becomes (0.6, 0.6, 0.5).
    const double sign = total < 0 ? -1.0 : 1.0;
    for (int32_t k = 0; k < 3; ++k) {
      transform[static_cast<size_t>(3 * r + k)] =
          static_cast<int32_t>(sign * vectors[static_cast<size_t>(3 * r + k)] / length * kTransformOne);
    }
  }

  std::array<int32_t, 3> offset{};
  // Derived from the truncated integer rows, not from the exact vectors, so it fits the transform
  // that is really applied.
  for (int32_t i = 0; i < 3; ++i) offset[static_cast<size_t>(i)] = transformOffset(transform, i);
  const size_t pixels = static_cast<size_t>(buffer.paddedWidth) * static_cast<size_t>(buffer.paddedHeight);
  // Results wait here until every pixel has passed the range check; writing them straight back
  // would leave a half-converted picture on failure.
  std::vector<uint8_t> coded(pixels * 3);
  // y = trunc(dot / 65536 + offset + 0.5), in integers: the division
  // truncates toward zero as the conversion from double did.
  std::array<int64_t, 3> bias{};
  // The offset in 1/65536 units plus one half. With offset 128 and a dot product worth -10, the
  // sum is 118.5 and y becomes 118.
  for (size_t i = 0; i < 3; ++i) bias[i] = static_cast<int64_t>(offset[i]) * 65536 + 32768;
  for (size_t at = 0; at < pixels; ++at) {
    const uint8_t* pixel = buffer.pixels + at * static_cast<size_t>(buffer.bytesPerPixel);
    const int64_t x0 = pixel[o0], x1 = pixel[o1], x2 = pixel[o2];
    for (size_t i = 0; i < 3; ++i) {
      // The samples are 64-bit, so the products and their sum are 64-bit too.
      const int64_t dot = transform[3 * i] * x0 + transform[3 * i + 1] * x1 + transform[3 * i + 2] * x2;
      const int64_t y = (dot + bias[i]) / 65536;
      // A row whose positive part sums above 1 can push values past 255 or
      // below 0; wrapping them would decode as a different colour.
      if (y < 0 || y > 255) return false;
      coded[at * 3 + i] = static_cast<uint8_t>(y);
    }
  }
  for (size_t at = 0; at < pixels; ++at) {
    uint8_t* pixel = buffer.pixels + at * static_cast<size_t>(buffer.bytesPerPixel);
    // Puts result i in the place of channel i; any further bytes of a pixel keep their value.
    for (int32_t i = 0; i < 3; ++i) pixel[buffer.offsets[static_cast<size_t>(i)]] = coded[at * 3 + static_cast<size_t>(i)];
  }
  return true;
}

}  // namespace quarix::apt
