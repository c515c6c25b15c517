// Box blurs, dimple, red-eye correction and the soft brush.
#include <algorithm>
#include <cmath>
#include <vector>

#include "images/image.h"
#include "images/pixel_loops.h"
#include "support/log.h"

namespace quarix {

namespace {

int32_t clampTo(int32_t value, int32_t size) { return value < 0 ? 0 : (value >= size ? size - 1 : value); }

// Hue in 0..1, saturation and value of a colour in 0..1.
void toHsv(float r, float g, float b, float& hue, float& saturation, float& value) {
  const float maximum = std::fmax(r, std::fmax(g, b));
  const float minimum = std::fmin(r, std::fmin(g, b));
  const float delta = maximum - minimum;
  value = maximum;
  // Greys have no hue, and dividing by a delta near zero would give a meaningless one, so they
  // report hue and saturation 0.
  if (delta <= 0.0001f) {
    hue = 0;
    saturation = 0;
    return;
  }
  saturation = maximum > 0 ? delta / maximum : 0;
  float sector;
  if (r == maximum) {
    sector = (g - b) / delta;
  } else if (g == maximum) {
    sector = 2 + (b - r) / delta;
  } else {
    sector = 4 + (r - g) / delta;
  }
  hue = sector / 6;
  // The sector is negative when red is largest and blue exceeds green. For (1, 0, 0.5) it is -0.5,
  // so the hue is -0.083 and wraps to 0.917, or 330 degrees.
  if (hue < 0) hue += 1;
}

// Expects degrees already shifted by 37 in redEye, so 0..60 here covers hues from 37 below pure
// red to 23 above it. The weight climbs over the first 20 degrees and falls over the last 20: both
// 10 and 50 give 0.5.
float hueWeight(float hue) {
  if (hue > 0 && hue < 20) return hue / 20;
  if (hue > 20 && hue < 40) return 1;
  if (hue > 40 && hue < 60) return (60 - hue) / 20;
  return 0;
}

// The caller scales saturation to 0..70. With threshold 0 a pixel needs more than 39 to change at
// all and gets the full weight from 50 on. A threshold of 31 or more lets nothing through, because
// 31 + 39 is already 70.
float saturationWeight(float saturation, int32_t threshold) {
  const float low = static_cast<float>(threshold) + 39;
  const float high = static_cast<float>(threshold) + 50;
  if (saturation <= low) return 0;
  if (saturation < high) return (saturation - low) / 10;
  return 1;
}

}  // namespace

// Running sums over clamped indices, horizontal then vertical, on the
// first three bytes; the division goes through a table.
void Image::fastBlur(int32_t radius) {
  if (radius < 1 || !isColourImage(*this) || !hasPixels(*this)) return;
  const int64_t window = 2 * static_cast<int64_t>(radius) + 1;
  // A window's sum is at most 255 * window, so 256 * window entries cover every possible index.
  // For radius 1 the window is 3, the table has 768 entries and the largest sum, 765, maps to 255.
  std::vector<uint8_t> divide(static_cast<size_t>(256 * window));
  for (size_t i = 0; i < divide.size(); ++i) divide[i] = static_cast<uint8_t>(static_cast<int64_t>(i) / window);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The planes hold the result of the horizontal pass. The vertical pass reads them and can
  // therefore write straight into the image without disturbing its own input.
  std::vector<uint8_t> planes[3] = {std::vector<uint8_t>(count), std::vector<uint8_t>(count),
                                    std::vector<uint8_t>(count)};
  for (int32_t y = 0; y < height; ++y) {
    int64_t sums[3] = {0, 0, 0};
    for (int32_t k = -radius; k <= radius; ++k) {
      const uint8_t* p = pixel(clampTo(k, width), y);
      for (int c = 0; c < 3; ++c) sums[c] += p[c];
    }
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      for (int c = 0; c < 3; ++c) planes[c][at] = divide[static_cast<size_t>(sums[c])];
      const uint8_t* entering = pixel(clampTo(x + radius + 1, width), y);
      const uint8_t* leaving = pixel(clampTo(x - radius, width), y);
      // Slides the window one pixel to the right. With radius 1 and a row of 0, 30, 60, the first
      // sum is 0 + 0 + 30 because column -1 repeats column 0; then 60 enters, 0 leaves and the sum
      // becomes 90, an average of 30.
      for (int c = 0; c < 3; ++c) sums[c] += entering[c] - leaving[c];
    }
  }
  for (int32_t x = 0; x < width; ++x) {
    auto at = [&](int32_t row) {
      return static_cast<size_t>(clampTo(row, height)) * static_cast<size_t>(width) + static_cast<size_t>(x);
    };
    int64_t sums[3] = {0, 0, 0};
    for (int32_t k = -radius; k <= radius; ++k) {
      for (int c = 0; c < 3; ++c) sums[c] += planes[c][at(k)];
    }
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* p = pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        p[c] = divide[static_cast<size_t>(sums[c])];
        // The sums must move on after the division, since they still belong to row y when p is
        // written. The fourth byte of a pixel, if there is one, keeps its value.
        sums[c] += planes[c][at(y + radius + 1)] - planes[c][at(y - radius)];
      }
    }
  }
  markAllDirty();
}

void Image::horizontalBlur(int32_t radius, bool wrap) {
  if (radius < 1 || !isColourImage(*this) || !hasPixels(*this)) return;
  const int64_t window = 2 * static_cast<int64_t>(radius) + 1;
  // Holds the untouched row: the window still needs pixels to the left of x after they have been
  // overwritten in the image.
  std::vector<uint8_t> source(static_cast<size_t>(rowBytes()));
  auto column = [&](int64_t x) -> int32_t {
    if (!wrap) return static_cast<int32_t>(x < 0 ? 0 : (x >= width ? width - 1 : x));
    // The remainder of a negative number is zero or negative in C++, so the width is added back:
    // with width 10, x = -1 gives column 9. The modulo also copes with a window wider than the
    // row.
    const int64_t m = x % width;
    return static_cast<int32_t>(m < 0 ? m + width : m);
  };
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* rowStart = row(y);
    source.assign(rowStart, rowStart + rowBytes());
    int64_t sums[3] = {0, 0, 0};
    for (int64_t k = -radius; k <= radius; ++k) {
      const uint8_t* p = source.data() + static_cast<int64_t>(column(k)) * bytesPerPixel;
      for (int c = 0; c < 3; ++c) sums[c] += p[c];
    }
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* out = pixel(x, y);
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sums[c] / window);
      const uint8_t* entering = source.data() + static_cast<int64_t>(column(x + radius + 1)) * bytesPerPixel;
      const uint8_t* leaving = source.data() + static_cast<int64_t>(column(x - radius)) * bytesPerPixel;
      for (int c = 0; c < 3; ++c) sums[c] += entering[c] - leaving[c];
    }
  }
  markAllDirty();
}

void Image::dimple(int32_t x, int32_t y, float radius, int32_t depth) {
  // Written as !(radius > 0) so that a NaN radius is refused along with zero and negative ones.
  if (bytesPerPixel == 0 || !hasPixels(*this) || !(radius > 0)) return;
  const int32_t d = depth < 0 ? 0 : (depth > 255 ? 255 : depth);
  int32_t table[256];
  for (int k = 0; k < 256; ++k) {
    const float f = static_cast<float>(k) / 255.0f;
    // The amount to add falls from the full depth at the centre to 0 at the rim. With depth 100, k
    // = 0 adds 100, k = 128 adds 74 and k = 255 adds 0. A negative depth counts as 0, so this can
    // brighten but not darken.
    table[k] = static_cast<int32_t>(static_cast<float>(d) * (1 - f * f));
  }
  // Only the pixels within the radius can change.
  const auto reach = static_cast<int64_t>(std::ceil(radius));
  const int64_t left = std::max<int64_t>(0, x - reach);
  const int64_t right = std::min<int64_t>(width - 1, x + reach);
  const int64_t bottom = std::max<int64_t>(0, y - reach);
  const int64_t top = std::min<int64_t>(height - 1, y + reach);
  for (int64_t row = bottom; row <= top; ++row) {
    for (int64_t column = left; column <= right; ++column) {
      const auto dx = static_cast<float>(column - x);
      const auto dy = static_cast<float>(row - y);
      const float distance = std::sqrt(dx * dx + dy * dy);
      if (distance > radius) continue;
      int k = static_cast<int>(distance / radius * 255);
      if (k > 255) k = 255;
      uint8_t* p = pixel(static_cast<int32_t>(column), static_cast<int32_t>(row));
      // Runs over all the bytes of a pixel, so a fourth byte is raised as well; the sum stops at
      // 255 instead of wrapping.
      for (int c = 0; c < bytesPerPixel; ++c) {
        const int32_t v = p[c] + table[k];
        p[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
      }
    }
  }
  // A centre far enough outside the image leaves an empty range; the loops above then did nothing
  // and there is no area to mark.
  if (right >= left && top >= bottom) {
    markDirty(static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right - left + 1),
              static_cast<int32_t>(top - bottom + 1));
  }
}

void Image::redEye(int32_t x, int32_t y, int32_t w, int32_t h, int32_t threshold) {
  if (!isColourImage(*this) || !hasPixels(*this)) return;
  clampRect(x, y, w, h);
  if (w <= 0 || h <= 0) return;
  forEachPixelIn(*this, x, y, w, h, [&](uint8_t* p) {
    float hue;
    float saturation;
    float value;
    toHsv(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, hue, saturation, value);
    // Moves red away from the wrap at 0, so that hues on both sides of it form one continuous
    // range: hue 0 becomes 37, and 350 becomes 387 and then 27.
    float degrees = hue * 360 + 37;
    if (degrees > 359) degrees -= 360;
    const float weight = hueWeight(degrees) * saturationWeight(saturation * 70, threshold);
    // Pulls the first channel towards the second and leaves the others alone. With threshold 0,
    // the pixel (200, 50, 50) has scaled saturation 52.5 and shifted hue 37, so its weight is 1
    // and it becomes (50, 50, 50).
    p[0] = static_cast<uint8_t>(static_cast<int32_t>((1 - weight) * p[0] + weight * p[1]));
  });
  markDirty(x, y, w, h);
}

void Image::brush(int32_t x, int32_t y, float radius, uint32_t colour) {
  if (bytesPerPixel != 4 || !hasPixels(*this) || !(radius > 0)) return;
  ScopedTimer timer("Brush");
  float weights[256];
  for (int k = 0; k < 256; ++k) {
    const float f = static_cast<float>(k) / 255.0f;
    // This is the share of the old pixel that survives: none at the centre, where the brush colour
    // replaces it completely, and nearly all of it at the rim.
    weights[k] = f * f;
  }
  const auto reach = static_cast<int64_t>(radius) + 1;
  const int64_t left = std::max<int64_t>(0, x - reach);
  const int64_t right = std::min<int64_t>(width - 1, x + reach);
  const int64_t bottom = std::max<int64_t>(0, y - reach);
  const int64_t top = std::min<int64_t>(height - 1, y + reach);
  for (int64_t row = bottom; row <= top; ++row) {
    for (int64_t column = left; column <= right; ++column) {
      const auto dx = static_cast<float>(x - column);
      const auto dy = static_cast<float>(y - row);
      const float distance = std::sqrt(dx * dx + dy * dy);
      if (!(distance < radius)) continue;
      // The distance is below the radius here, so k cannot pass 255 and needs no clamp.
      const auto k = static_cast<int>(distance / radius * 255);
      const float w = weights[k];
      uint8_t* p = pixel(static_cast<int32_t>(column), static_cast<int32_t>(row));
      for (int c = 0; c < 4; ++c) {
        // Blends all four bytes, the last one included. With w = 0.25, an old byte of 200 and a
        // colour byte of 0 give 50.
        p[c] = static_cast<uint8_t>(static_cast<int32_t>(w * p[c] + (1 - w) * colourByte(colour, c)));
      }
    }
  }
  if (right >= left && top >= bottom) {
    markDirty(static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right - left + 1),
              static_cast<int32_t>(top - bottom + 1));
  }
}

}  // namespace quarix
