// Histogram stretches and the brightness / contrast tone curve.
#include <cmath>
#include <cstring>

#include "images/image.h"
#include "images/pixel_loops.h"

namespace quarix {

namespace {

struct Levels {
  int low;
  int high;
};

// The levels at which the running count first reaches 1% and 99% of n.
Levels levelsOf(const uint64_t histogram[256], int64_t n) {
  // With 1000 pixels, low is the first level where the running count reaches 10 and high the first
  // where it reaches 990. Low is reached no later than high, so low <= high holds, and a few stray
  // extreme pixels do not set the range.
  const double lowCount = 0.01 * static_cast<double>(n);
  const double highCount = 0.99 * static_cast<double>(n);
  Levels levels{0, 255};
  bool lowFound = false;
  uint64_t running = 0;
  for (int v = 0; v < 256; ++v) {
    running += histogram[v];
    if (!lowFound && static_cast<double>(running) >= lowCount) {
      levels.low = v;
      lowFound = true;
    }
    if (static_cast<double>(running) >= highCount) {
      levels.high = v;
      break;
    }
  }
  return levels;
}

// With equal levels everything above the level maps to 255 and the rest
// to 0 (a threshold), rather than dividing by zero.
void stretchTable(Levels levels, uint8_t table[256]) {
  for (int v = 0; v < 256; ++v) {
    if (levels.high == levels.low) {
      table[v] = v > levels.low ? 255 : 0;
      continue;
    }
    // Levels below low come out negative and those from high up reach 256 or more, so the clamp is
    // needed. With low 50 and high 150, level 100 becomes 128.
    const float stretched = static_cast<float>(v - levels.low) / static_cast<float>(levels.high - levels.low) * 256;
    table[v] = clampToByte(std::trunc(stretched));
  }
}

// Cubic Bezier y at parameter t through four control points.
float bezierY(float t, const float xs[4], const float ys[4], bool wantY) {
  // Converts the control points to the coefficients of a cubic polynomial, then evaluates it by
  // Horner's rule. At t = 0 it gives p[0] and at t = 1 it gives p[3].
  const float* p = wantY ? ys : xs;
  const float c = 3 * (p[1] - p[0]);
  const float b = 3 * (p[2] - p[1]) - c;
  const float a = p[3] - p[0] - c - b;
  return ((a * t + b) * t + c) * t + p[0];
}

}  // namespace

void Image::autoColor() {
  if (!isColourImage(*this) || !hasPixels(*this)) return;
  uint64_t histograms[3][256] = {};
  forEachPixel(*this, [&](uint8_t* p) {
    for (int c = 0; c < 3; ++c) ++histograms[c][p[c]];
  });
  const int64_t n = static_cast<int64_t>(width) * height;
  uint8_t tables[3][256];
  // Each channel gets its own levels, so the balance between the channels can shift, unlike in
  // autoContrast, which uses one table built from luminance.
  for (int c = 0; c < 3; ++c) stretchTable(levelsOf(histograms[c], n), tables[c]);
  forEachPixel(*this, [&](uint8_t* p) {
    for (int c = 0; c < 3; ++c) p[c] = tables[c][p[c]];
  });
  markAllDirty();
}

void Image::autoContrast() {
  if (!isColourImage(*this) || !hasPixels(*this)) return;
  uint64_t histogram[256] = {};
  forEachPixel(*this, [&](uint8_t* p) {
    // The weights add up to 1, so white stays at the top of the histogram's range.
    const float luminance = 0.3086f * p[0] + 0.6094f * p[1] + 0.082f * p[2];
    ++histogram[clampToByte(std::trunc(luminance))];
  });
  const Levels levels = levelsOf(histogram, static_cast<int64_t>(width) * height);
  // An image whose luminance sits at one level is left unchanged here, whereas autoColor would
  // apply the threshold table to it.
  if (levels.high <= levels.low) return;
  uint8_t table[256];
  stretchTable(levels, table);
  applyTable(*this, table);
  markAllDirty();
}

void Image::brightnessContrast(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t b, int32_t c,
                               int32_t d, int32_t e) {
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  clampRect(x, y, w, h);
  if (w <= 0 || h <= 0) return;
  constexpr float kShadowX[4] = {0, 0, 175, 255};
  constexpr float kShadowY[4] = {0, 75, 0, 0};
  constexpr float kHighlightX[4] = {0, 128, 255, 255};
  constexpr float kHighlightY[4] = {0, 0, 75, 0};
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) {
    // Contrast scales the distance from 127. With b = 255 and the other arguments 0, level 137
    // becomes 10 * 2.718 + 127, stored as 154. The terms added below depend on i and not on this
    // result.
    double level = b != 0 ? (i - 127) * std::exp(b / 255.0) + 127 : i;
    if (a >= 0) {
      // Raising brightness moves dark levels the most; lowering it, in the other branch, scales
      // with i and leaves level 0 in place.
      level += (std::exp(a / 255.0) - 1) * (256 - i) * 0.5;
    } else {
      level += (std::exp(a / 255.0) - 1) * i;
    }
    if (c > 0) {
      // Positive c darkens mainly the low end, negative c lifts mainly the high end, and 0 changes
      // nothing.
      level -= (std::exp(c / 255.0) - 1) * (256 - i);
    } else {
      level -= (std::exp(c / 255.0) - 1) * i;
    }
    const float t = static_cast<float>(i) / 255.0f;
    // Here t is the curve parameter itself, so the x control points have no effect on the result.
    // This bump peaks at a third of the range: with d = 100, level 85 gains about 33. The e curve
    // mirrors it, with its peak at level 170.
    if (d != 0) level += bezierY(t, kShadowX, kShadowY, true) * d / 100.0;
    if (e != 0) level += bezierY(t, kHighlightX, kHighlightY, true) * e / 100.0;
    table[i] = clampToByte(std::trunc(level));
  }
  applyTable(*this, table, x, y, w, h);
  markDirty(x, y, w, h);
}

}  // namespace quarix
