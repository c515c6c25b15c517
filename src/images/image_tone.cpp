// Colour and tone operations: inversion, colour matrices, posterisation,
// temperature, clamps and thresholds, alpha, channel swaps, colour
// replacement, false colour and grey expansion.
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "images/image.h"
#include "images/pixel_loops.h"
#include "images/primitives/pixel_primitives.h"
#include "support/log.h"

namespace quarix {

namespace {

// Row i holds the weights of red, green and blue that make up output channel i.
struct ColourMatrix {
  float rows[3][3];
};

// The first two rows add up to more than 1, so bright pixels saturate: white gives 344 and 306
// before clamping and ends as 255, 255, 238.
constexpr ColourMatrix kSepia = {{{0.393f, 0.769f, 0.189f}, {0.349f, 0.686f, 0.168f}, {0.272f, 0.534f, 0.131f}}};
constexpr ColourMatrix kMonochrome = {{{0.3f, 0.59f, 0.11f}, {0.3f, 0.59f, 0.11f}, {0.3f, 0.59f, 0.11f}}};

void applyMatrix(Image& image, const ColourMatrix& matrix) {
  if (!isColourImage(image) || !hasPixels(image)) return;
  forEachPixel(image, [&](uint8_t* p) {
    // The three inputs are read before the loop because it overwrites them in place while later
    // rows still need the old values.
    const float r = p[0];
    const float g = p[1];
    const float b = p[2];
    for (int i = 0; i < 3; ++i) {
      const float v = matrix.rows[i][0] * r + matrix.rows[i][1] * g + matrix.rows[i][2] * b;
      p[i] = clampToByte(std::trunc(v));
    }
  });
  image.markAllDirty();
}

// Stops of the false-colour ramp, evenly spaced from 0 to 1.
constexpr uint32_t kFalseColourStops[7] = {0xEE82EEFF, 0x4B0082FF, 0x0000FFFF, 0x008000FF,
                                           0xFFFF00FF, 0xFFA500FF, 0xFF0000FF};

struct FalseColourRamp {
  uint8_t rgb[256][3];
};

// The table is built on the first call and shared afterwards; call_once makes concurrent first
// callers wait until it is complete.
const FalseColourRamp& falseColourRamp() {
  static FalseColourRamp ramp;
  static std::once_flag built;
  std::call_once(built, [] {
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      // Seven stops make six intervals. Level 64 gives 1.506, which is 0.506 of the way from stop
      // 1 to stop 2, or the colour (37, 0, 193). Level 255 gives exactly 6 and is held in interval
      // 5 with t = 1, so that stop + 1 stays inside the array.
      int stop = static_cast<int>(c * 6);
      if (stop > 5) stop = 5;
      const double t = c * 6 - stop;
      for (int k = 0; k < 3; ++k) {
        const double a = colourByte(kFalseColourStops[stop], k);
        const double b = colourByte(kFalseColourStops[stop + 1], k);
        ramp.rgb[i][k] = static_cast<uint8_t>(a + (b - a) * t);
      }
    }
  });
  return ramp;
}

}  // namespace

void Image::invert() {
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  applyTable(*this, table);
  markAllDirty();
}

void Image::sepia() { applyMatrix(*this, kSepia); }

void Image::monochrome() { applyMatrix(*this, kMonochrome); }

void Image::posterize(int32_t levels) {
  if (levels <= 0 || bytesPerPixel == 0 || !hasPixels(*this)) return;
  // Each value is rounded down to a multiple of x. With 4 levels x is 63.75, so 100 becomes 63 and
  // 255 stays 255. The cap applies to 1 and 2 levels, which both give 0, 127 and 254.
  double x = 255.0 / levels;
  if (x > 127) x = 127;
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(static_cast<int>(x * std::trunc(i / x)));
  applyTable(*this, table);
  markAllDirty();
}

void Image::temperature(float t) {
  if (!isColourImage(*this) || !hasPixels(*this)) return;
  if (!(t >= -1)) t = -1;  // NaN too
  if (t > 1) t = 1;
  // The factor e runs from about 0.368 at t = 1 through exactly 1 at t = 0, which leaves the image
  // unchanged, to about 2.718 at t = -1.
  const int k = static_cast<int>(-t * 255) + 255;
  const double e = std::exp(k / 255.0 - 1);
  uint8_t red[256];
  uint8_t blue[256];
  for (int v = 0; v < 256; ++v) {
    // Red is scaled by its distance from 255 and blue by its distance from 0. At t = 1 a red of 0
    // rises to 161 and a blue of 255 falls to 93; at t = -1 the results leave the byte range and
    // need the clamp.
    red[v] = clampToByte(std::trunc(255 - e * (255 - v)));
    blue[v] = clampToByte(std::trunc(e * v));
  }
  forEachPixel(*this, [&](uint8_t* p) {
    p[0] = red[p[0]];
    p[2] = blue[p[2]];
  });
  markAllDirty();
}

void Image::clampChannels(uint32_t low, uint32_t high) {
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  // All bytes of the pixel take part, so on four-byte images the lowest byte of low and high
  // limits alpha. A grey pixel uses the red byte of the bounds.
  const int channels = bytesPerPixel;
  forEachPixel(*this, [&](uint8_t* p) {
    for (int c = 0; c < channels; ++c) {
      const uint8_t lo = colourByte(low, c);
      const uint8_t hi = colourByte(high, c);
      // The upper bound is applied last and therefore wins where low is greater than high.
      if (p[c] < lo) p[c] = lo;
      if (p[c] > hi) p[c] = hi;
    }
  });
  markAllDirty();
}

void Image::cutoff(uint32_t low, uint32_t high) {
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  const int channels = bytesPerPixel;
  forEachPixel(*this, [&](uint8_t* p) {
    for (int c = 0; c < channels; ++c) {
      // Values equal to a bound are kept. With bounds 50 and 200, 49 becomes 0, 50 stays and 201
      // becomes 255; alpha is treated the same way.
      if (p[c] < colourByte(low, c)) {
        p[c] = 0;
      } else if (p[c] > colourByte(high, c)) {
        p[c] = 255;
      }
    }
  });
  markAllDirty();
}

void Image::setAlpha(uint8_t alpha) {
  // Images without an alpha byte are left as they are.
  if (bytesPerPixel != 4 || !hasPixels(*this)) return;
  forEachPixel(*this, [&](uint8_t* p) { p[3] = alpha; });
  markAllDirty();
}

void Image::swapRedBlue() {
  if (!isColourImage(*this) || !hasPixels(*this)) return;
  forEachPixel(*this, [](uint8_t* p) {
    const uint8_t t = p[0];
    p[0] = p[2];
    p[2] = t;
  });
  markAllDirty();
}

void Image::replaceColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t find, uint32_t replace) {
  if (bytesPerPixel == 1) {
    logPrintf(kLogInfo, "replace color not implemented for mono images");
    return;
  }
  if (bytesPerPixel == 4) {
    logPrintf(kLogInfo, "replace color not implemented for rgba images");
    return;
  }
  if (bytesPerPixel != 3 || !hasPixels(*this)) return;
  clampRect(x, y, w, h);
  if (w <= 0 || h <= 0) return;
  // The match is exact on three bytes, and the alpha bytes of both arguments are ignored.
  const uint8_t from[3] = {colourByte(find, 0), colourByte(find, 1), colourByte(find, 2)};
  const uint8_t to[3] = {colourByte(replace, 0), colourByte(replace, 1), colourByte(replace, 2)};
  forEachPixelIn(*this, x, y, w, h, [&](uint8_t* p) {
    if (p[0] != from[0] || p[1] != from[1] || p[2] != from[2]) return;
    p[0] = to[0];
    p[1] = to[1];
    p[2] = to[2];
  });
  markDirty(x, y, w, h);
}

void Image::falseColor() {
  if (bytesPerPixel != 3 || !hasPixels(*this)) return;
  const FalseColourRamp& ramp = falseColourRamp();
  forEachPixel(*this, [&](uint8_t* p) {
    // The weights add up to 1, so the level covers the whole ramp. It has to be computed before
    // the pixel is overwritten.
    const uint8_t level = clampToByte(std::trunc(0.239 * p[0] + 0.686 * p[1] + 0.075 * p[2]));
    p[0] = ramp.rgb[level][0];
    p[1] = ramp.rgb[level][1];
    p[2] = ramp.rgb[level][2];
  });
  markAllDirty();
}

void Image::greyscaleToRgb() {
  if (bytesPerPixel != 1 || !hasPixels(*this)) return;
  // The image keeps its old pixels if the allocation fails, because they are replaced only after
  // the expansion is done.
  uint8_t* expanded = allocateImagePixels(byteSize * 3);
  if (expanded == nullptr) return;
  greyscaleToRGB(pixels, width, height, width, expanded, width * 3);
  replacePixels(expanded, width, height, kImageRgb);
}

}  // namespace quarix
