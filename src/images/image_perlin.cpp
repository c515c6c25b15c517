// Perlin-type noise: a tiling value noise built from a lattice hash, and
// the classic gradient noise of three coordinates when not tiling.
#include <cmath>
#include <vector>

#include "images/image.h"
#include "images/pixel_loops.h"
#include "support/log.h"
#include "support/random_generator.h"

namespace quarix {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Lattice hash in [-1, 1], periodic with the given period.
double latticeValue(int32_t x, int32_t y, double period) {
  // A period below 1 turns wrapping off. Otherwise one period is added to a negative coordinate
  // before the remainder, because % keeps the sign of its left operand: with p = 4, -1 becomes 3
  // and 4 becomes 0. A single addition is enough because smoothedValue goes at most one step below
  // the coordinates that perlin supplies, which start at 0.
  int32_t p = static_cast<int32_t>(period);
  if (p < 1) p = 0;
  if (p > 0) {
    if (x < 0) x += p;
    if (y < 0) y += p;
    x %= p;
    y %= p;
    if (x < 0 || y < 0 || x > p || y > p) logPrintf(kLogInfo, "out of bounds");
  }
  // The hash relies on unsigned arithmetic wrapping modulo 2^32; signed integers would overflow
  // here. The mask keeps 31 bits, so the division by 2^30 gives 0 to just under 2 and the result
  // runs from 1 down to just above -1.
  uint32_t n = static_cast<uint32_t>(x) + 1000u * static_cast<uint32_t>(y);
  n = n ^ (n << 13);
  const uint32_t hashed = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
  return 1.0 - hashed / 1073741824.0;
}

// The weights 1/4, four times 1/8 and four times 1/16 add up to 1, so the result keeps the range
// of latticeValue.
double smoothedValue(int32_t x, int32_t y, double period) {
  const double corners = latticeValue(x - 1, y - 1, period) + latticeValue(x + 1, y - 1, period) +
                         latticeValue(x - 1, y + 1, period) + latticeValue(x + 1, y + 1, period);
  const double sides = latticeValue(x - 1, y, period) + latticeValue(x + 1, y, period) +
                       latticeValue(x, y - 1, period) + latticeValue(x, y + 1, period);
  return latticeValue(x, y, period) / 4 + sides / 8 + corners / 16;
}

double cosineBlend(double a, double b, double fraction) {
  const double weight = (1 - std::cos(kPi * fraction)) / 2;
  return a * (1 - weight) + b * weight;
}

double tiledNoise(double x, double y, double period) {
  // Truncation equals floor only for coordinates of zero or more, which is what perlin passes; a
  // negative one would give a negative fraction.
  const auto ix = static_cast<int32_t>(x);
  const auto iy = static_cast<int32_t>(y);
  const double fx = x - ix;
  const double fy = y - iy;
  // The right-hand neighbour may lie on the period itself and is wrapped by latticeValue. With
  // period 4 and x = 3.5 the blend is between columns 3 and 0, which closes the seam.
  const double bottom = cosineBlend(smoothedValue(ix, iy, period), smoothedValue(ix + 1, iy, period), fx);
  const double top = cosineBlend(smoothedValue(ix, iy + 1, period), smoothedValue(ix + 1, iy + 1, period), fx);
  return cosineBlend(bottom, top, fy);
}

// The tables of the gradient noise, built from the shared generator.
class GradientNoise {
public:
  // Takes 1023 draws from the shared generator, three for each of the 256 gradients and then 255
  // for the shuffle, so changing their number or order changes the noise and whatever is drawn
  // afterwards.
  GradientNoise() {
    for (int i = 0; i < kSize; ++i) {
      permutation_[i] = i;
      double length = 0;
      for (int c = 0; c < 3; ++c) {
        gradients_[i][c] = ((nextRandom15() & 511) - 256) / 256.0;
        length += gradients_[i][c] * gradients_[i][c];
      }
      length = std::sqrt(length);
      // A zero vector has no direction and stays zero, which avoids a division by zero.
      if (length == 0) continue;
      for (int c = 0; c < 3; ++c) gradients_[i][c] /= length;
    }
    // Each step only swaps two entries, so the table still holds every value from 0 to 255 once.
    for (int k = kSize - 1; k > 0; --k) {
      const int j = nextRandom15() & (kSize - 1);
      const int t = permutation_[k];
      permutation_[k] = permutation_[j];
      permutation_[j] = t;
    }
    // Repeats the tables past 256 so that at() can add two indices of up to 255 without masking
    // the sum. The loop must run upwards, since its last two steps read entries that its first two
    // have written.
    for (int i = 0; i < kSize + 2; ++i) {
      permutation_[kSize + i] = permutation_[i];
      for (int c = 0; c < 3; ++c) gradients_[kSize + i][c] = gradients_[i][c];
    }
  }

  double at(double x, double y, double z) const {
    int b0[3];
    int b1[3];
    double r0[3];
    double r1[3];
    const double v[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
      // The shift makes coordinates above -4096 positive, so that truncation acts as floor. For
      // 1.25, t is 4097.25, the cell runs from 1 to 2, and the distances to its two sides are 0.25
      // and -0.75.
      const double t = v[c] + 4096;
      const auto whole = static_cast<int>(t);
      b0[c] = whole & (kSize - 1);
      b1[c] = (b0[c] + 1) & (kSize - 1);
      r0[c] = t - whole;
      r1[c] = r0[c] - 1;
    }
    // The x and y indices are folded through the permutation one after the other; z is added only
    // when the gradient is looked up.
    const int i = permutation_[b0[0]];
    const int j = permutation_[b1[0]];
    const int b00 = permutation_[i + b0[1]];
    const int b10 = permutation_[j + b0[1]];
    const int b01 = permutation_[i + b1[1]];
    const int b11 = permutation_[j + b1[1]];
    const double sx = curve(r0[0]);
    const double sy = curve(r0[1]);
    const double sz = curve(r0[2]);
    auto dot = [&](int index, double qx, double qy, double qz) {
      const double* g = gradients_[index];
      return qx * g[0] + qy * g[1] + qz * g[2];
    };
    auto layer = [&](int zIndex, double rz) {
      const double u00 = dot(b00 + zIndex, r0[0], r0[1], rz);
      const double u10 = dot(b10 + zIndex, r1[0], r0[1], rz);
      const double u01 = dot(b01 + zIndex, r0[0], r1[1], rz);
      const double u11 = dot(b11 + zIndex, r1[0], r1[1], rz);
      const double a = lerp(sx, u00, u10);
      const double b = lerp(sx, u01, u11);
      return lerp(sy, a, b);
    };
    return lerp(sz, layer(b0[2], r0[2]), layer(b1[2], r1[2]));
  }

private:
  static constexpr int kSize = 256;
  // Eases t with zero slope at 0 and 1, so the noise has no creases at cell borders; 0.25 becomes
  // 0.15625.
  static double curve(double t) { return t * t * (3 - 2 * t); }
  static double lerp(double t, double a, double b) { return a + t * (b - a); }

  int permutation_[kSize + kSize + 2];
  double gradients_[kSize + kSize + 2][3];
};

}  // namespace

void Image::perlin(int32_t x, int32_t y, int32_t w, int32_t h, float a, float b, int32_t octaves, bool tile) {
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  clampRect(x, y, w, h);
  if (w <= 0 || h <= 0) return;
  // Lattice coordinates of the tiling noise grow as 2^octave: past 24
  // octaves they would leave 32-bit integers (and add nothing visible).
  if (octaves > 24) octaves = 24;
  // Both factors are widened before the multiplication, so a large rectangle does not overflow 32
  // bits.
  std::vector<double> field(static_cast<size_t>(w) * static_cast<size_t>(h));
  if (tile) {
    const auto offsetX = static_cast<int32_t>(nextRandom15() / 32767.0 * w);
    const auto offsetY = static_cast<int32_t>(nextRandom15() / 32767.0 * h);
    for (int32_t i = 0; i < h; ++i) {
      for (int32_t j = 0; j < w; ++j) {
        double sum = 0;
        for (int32_t k = 0; k < octaves; ++k) {
          // Octave k has 2^k lattice cells across the rectangle and the same number as its period,
          // so the column after the last one would equal the first. Each octave is divided by a^k;
          // b plays no part when tiling.
          const double scale = std::ldexp(1.0, k);
          sum += tiledNoise(scale * (offsetX + static_cast<double>(j) / w),
                            scale * (static_cast<double>(i) / h + offsetY), scale) /
                 std::pow(static_cast<double>(a), k);
        }
        field[static_cast<size_t>(i) * static_cast<size_t>(w) + static_cast<size_t>(j)] = sum;
      }
    }
  } else {
    logPrintf(kLogInfo, "Using non tiling perlin noise %f %f %i ", static_cast<double>(a), static_cast<double>(b),
              octaves);
    const auto* noise = new GradientNoise();
    std::vector<double> weights;
    // The weight of octave k is b^(-a*k): with a = 1 and b = 2 the weights are 1, 0.5 and 0.25.
    for (int32_t k = 0; k < octaves; ++k) weights.push_back(std::pow(std::pow(static_cast<double>(b), k), -a));
    for (int32_t i = 0; i < h; ++i) {
      for (int32_t j = 0; j < w; ++j) {
        double px = j / 129.0 + 1;
        double py = i / 129.0 + 1;
        double pz = 0.5;
        double sum = 0;
        for (int32_t k = 0; k < octaves; ++k) {
          sum += weights[static_cast<size_t>(k)] * noise->at(px, py, pz);
          px *= b;
          py *= b;
          pz *= b;
        }
        field[static_cast<size_t>(i) * static_cast<size_t>(w) + static_cast<size_t>(j)] = sum;
      }
    }
    delete noise;
  }
  // Reading the first element is valid because empty rectangles have returned above.
  double smallest = field[0];
  double largest = field[0];
  for (double value : field) {
    if (value < smallest) smallest = value;
    if (value > largest) largest = value;
  }
  const double span = largest - smallest;
  const int bytes = colourBytesOf(*this);
  size_t index = 0;
  forEachPixelIn(*this, x, y, w, h, [&](uint8_t* p) {
    // The pixels are visited row by row from the left, the order in which field was filled, so a
    // running index is enough. A flat field, such as the one left by zero octaves, has no span and
    // becomes black.
    const double value = span > 0 ? (field[index++] - smallest) / span : 0;
    const auto level = static_cast<uint8_t>(static_cast<int32_t>(value * 255));
    // The same level goes to each colour byte, which gives grey, and alpha keeps its value.
    for (int c = 0; c < bytes; ++c) p[c] = level;
  });
  markDirty(x, y, w, h);
}

}  // namespace quarix
