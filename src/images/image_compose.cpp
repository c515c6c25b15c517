// Operations between images: compositing, combine modes, channel copies,
// differences, tints, sums, blends, displacement and radial transfer.
//
// Which image is read and which is written, for these operations and for
// the image-buffer natives that forward to them (one mapping for both):
//
//   native (on buffer T)                      operation
//   diff(a, b)                                a.difference(b, T): T = |a - b|
//   copy_channel(x, y, w, h, dc, S, sx, sy, sc)
//                                             S.copyChannel(sx, sy, w, h, sc, T, x, y, dc):
//                                             S's rectangle (sx, sy, w, h) into T at (x, y);
//                                             y and sy from the top; channels from 1
//   copy_channel(dc, S, sc)                   S.copyChannel(0, 0, T.width, T.height, sc, T, 0, 0, dc)
//   blt(x, y, w, h, S, sx, sy, mode)          S.blt(sx, sy, w, h, T, x, y, mode):
//                                             S's rectangle (sx, sy, w, h) combined into T at (x, y)
//   lerp(a, b, t)                             a.lerp(b, t, T): T = b * (1 - t/255) + a * t/255
//   transfer(S, cx, cy, radius)               S.transfer(cx, cy, radius, T): S blended into T
//   stamp(x, y, S, sx, sy, w, h, mode)        T.stamp(x, y, S, sx, sy, w, h, mode)
//   gradient_tint(S, low, high)               T.gradientTint(S, low, high)
//   distort(x, y, w, h, map, scale, other)    T.distort(x, y, w, h, map, scale, other): T read, other written
//   noise(a, b, seed), two colours            T.noiseBlocks(0, 0, T.width, T.height, seed, a, b):
//                                             the first value is the column count, the second the row count
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "images/image.h"
#include "images/pixel_loops.h"
#include "support/log.h"

namespace quarix {

namespace {

bool sameSize(const Image& a, const Image& b) { return a.width == b.width && a.height == b.height; }
bool sameFormat(const Image& a, const Image& b) { return a.bytesPerPixel == b.bytesPerPixel; }

int combine(int mode, int s, int d) {
  switch (mode) {
    case 0: return s;
    case 1: return (d * s) >> 8;
    case 2: return 255 - (((255 - s) * (255 - d)) >> 8);
    case 3: return d < s ? d : s;
    case 4: return d > s ? d : s;
    case 5: return std::abs(s - d);
    case 6: return (d + s - (d * s) / 128) & 0xFF;
    case 7: return d >= 128 ? 255 - (((255 - d) * (255 - s)) >> 7) : (d * s) >> 7;
    case 8: return s >= 128 ? 255 - (((255 - s) * (255 - d)) >> 7) : (d * s) >> 7;
    case 9: {
      const int m = (d * s) >> 8;
      const int q = ((255 - d) * (255 - s)) >> 8;
      return m + ((d * (255 - q - m)) >> 8);
    }
    case 10: return d + s > 255 ? 255 : d + s;
    case 11: return s > d ? s - d : 0;
    case 12: return d | s;
    default: return d;
  }
}

constexpr int kCombineModes = 13;

// Clips a rectangle taken from one image and placed in another, both
// origins counted from the top: a negative origin shortens the rectangle.
// False when nothing remains.
bool clipPair(int32_t& x, int32_t& y, int32_t& w, int32_t& h, const Image& from, int32_t& dx, int32_t& dy,
              const Image& to) {
  if (x < 0) { w += x; dx -= x; x = 0; }
  if (y < 0) { h += y; dy -= y; y = 0; }
  if (dx < 0) { w += dx; x -= dx; dx = 0; }
  if (dy < 0) { h += dy; y -= dy; dy = 0; }
  if (x + w > from.width) w = from.width - x;
  if (y + h > from.height) h = from.height - y;
  if (dx + w > to.width) w = to.width - dx;
  if (dy + h > to.height) h = to.height - dy;
  return w > 0 && h > 0;
}

}  // namespace

void Image::stamp(int32_t x, int32_t y, const Image& source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                  int32_t mode) {
  if (!hasPixels(*this) || !hasPixels(source)) return;
  clampRect(x, y, w, h);
  if (sx < 0) sx = 0;
  if (sy < 0) sy = 0;
  if (sx + w > source.width) w = source.width - sx;
  if (sy + h > source.height) h = source.height - sy;
  if (w <= 0 || h <= 0) return;
  const int32_t from = source.bytesPerPixel;
  const int32_t to = bytesPerPixel;
  const bool known = (from == 3 && (to == 3 || to == 4)) || (from == 4 && to == 3) ||
                     (from == 4 && to == 4 && (mode == 0 || mode == 1 || mode == 10));
  if (!known) return;
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* s = source.pixel(sx, sy + row);
    uint8_t* d = pixel(x, y + row);
    for (int32_t column = 0; column < w; ++column, s += from, d += to) {
      if (from == 3) {
        std::memcpy(d, s, 3);
        if (to == 4) d[3] = 255;
        continue;
      }
      const int a = s[3];
      if (to == 3) {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a)) >> 8);
        continue;
      }
      if (mode == 0) {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((d[c] * (255 - a) + s[c] * a) >> 8);
        d[3] = static_cast<uint8_t>(d[3] > a ? d[3] : a);
      } else if (mode == 1) {
        const float t = static_cast<float>(a) / 255.0f;
        for (int c = 0; c < 3; ++c) {
          const float blended = (t * s[c] / 255.0f + (1 - t) * d[c] / 255.0f) * 255.0f;
          d[c] = static_cast<uint8_t>(static_cast<int32_t>(blended));
        }
        d[3] = static_cast<uint8_t>(d[3] + a > 255 ? 255 : d[3] + a);
      } else {
        d[3] = static_cast<uint8_t>(d[3] < a ? 0 : d[3] - a / 4);
      }
    }
  }
  markDirty(x, y, w, h);
}

void Image::blt(int32_t x, int32_t y, int32_t w, int32_t h, Image& destination, int32_t dx, int32_t dy,
                int32_t mode) const {
  if (bytesPerPixel != 3 || destination.bytesPerPixel != 3) return;
  if (!hasPixels(*this) || !hasPixels(destination) || mode < 0 || mode >= kCombineModes) return;
  if (!clipPair(x, y, w, h, *this, dx, dy, destination)) return;
  for (int32_t row = 0; row < h; ++row) {
    // Both origins count from the top of the bottom-up buffers.
    const uint8_t* s = pixel(x, height - 1 - (y + row));
    uint8_t* d = destination.pixel(dx, destination.height - 1 - (dy + row));
    for (int32_t i = 0; i < w * 3; ++i) d[i] = static_cast<uint8_t>(combine(mode, s[i], d[i]));
  }
  destination.markDirty(dx, destination.height - dy - h, w, h);
}

void Image::copyChannel(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceChannel, Image& destination,
                        int32_t dx, int32_t dy, int32_t destinationChannel) const {
  const int32_t from = bytesPerPixel;
  const int32_t to = destination.bytesPerPixel;
  if (from == 1 && to == 1) return (void)logPrintf(kLogWarning, "copy channel mono mono not implemented");
  if (from == 1 && to == 3) return (void)logPrintf(kLogWarning, "copy channel mono rgb not implemented");
  if (from == 1 && to == 4) return (void)logPrintf(kLogWarning, "copy channel mono rgba not implemented");
  if (from == 3 && to == 1) return (void)logPrintf(kLogWarning, "copy channel rgb mono not implemented");
  const bool known = (from == 3 || from == 4) && (to == 1 || to == 3 || to == 4);
  if (!known || !hasPixels(*this) || !hasPixels(destination)) return;
  // A one-channel destination has only its one byte; a four-byte source
  // is read four bytes per pixel whatever the destination.
  if (to == 1) destinationChannel = 1;
  if (sourceChannel < 1 || sourceChannel > from || destinationChannel < 1 || destinationChannel > to) return;
  if (!clipPair(x, y, w, h, *this, dx, dy, destination)) return;
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* s = pixel(x, height - 1 - (y + row)) + (sourceChannel - 1);
    uint8_t* d = destination.pixel(dx, destination.height - 1 - (dy + row)) + (destinationChannel - 1);
    for (int32_t column = 0; column < w; ++column, s += from, d += to) *d = *s;
  }
  destination.markDirty(dx, destination.height - dy - h, w, h);
}

void Image::difference(const Image& second, Image& output) const {
  if (!sameSize(*this, second) || !sameSize(*this, output)) {
    logPrintf(kLogError, "RGB Difference failed, image sources are not the same dimensions");
    return;
  }
  if (!sameFormat(*this, second) || !sameFormat(*this, output)) {
    logPrintf(kLogError, "RGB Difference failed, images have different formats");
    return;
  }
  if (!hasPixels(*this) || !hasPixels(second) || !hasPixels(output)) return;
  for (int64_t i = 0; i < byteSize; ++i) {
    output.pixels[i] = static_cast<uint8_t>(std::abs(pixels[i] - second.pixels[i]));
  }
  output.markAllDirty();
}

void Image::gradientTint(const Image& source, uint32_t low, uint32_t high) {
  if (!sameSize(*this, source)) {
    logPrintf(kLogError, "gradient_tint failed, image sources are not the same dimensions");
    return;
  }
  if (bytesPerPixel != 3 || source.bytesPerPixel != 3) {
    logPrintf(kLogError, "gradient_tint failed, images have different formats, RGB only supported");
    return;
  }
  if (!hasPixels(*this) || !hasPixels(source)) return;
  for (int64_t i = 0; i < byteSize; ++i) {
    const int channel = static_cast<int>(i % 3);
    const int lo = colourByte(low, channel);
    const int hi = colourByte(high, channel);
    pixels[i] = static_cast<uint8_t>(static_cast<int32_t>(lo + (hi - lo) * source.pixels[i] / 255.0));
  }
  markAllDirty();
}

// 64 bits in total, but 32-bit partial sums over blocks small enough not
// to overflow, which the compiler turns into vector adds.
int64_t Image::sum() const {
  if (pixels == nullptr) return 0;
  constexpr int64_t kBlock = 1 << 24;  // 2^24 * 255 < 2^32
  int64_t total = 0;
  for (int64_t start = 0; start < byteSize; start += kBlock) {
    const int64_t end = start + kBlock < byteSize ? start + kBlock : byteSize;
    uint32_t partial = 0;
    for (int64_t i = start; i < end; ++i) partial += pixels[i];
    total += partial;
  }
  return total;
}

void Image::lerp(const Image& source, const Image& mask, Image& output) const {
  const bool match = sameSize(*this, source) && sameSize(*this, mask) && sameSize(*this, output) &&
                     sameFormat(*this, source) && sameFormat(*this, mask) && sameFormat(*this, output);
  if (!match) {
    logPrintf(kLogWarning, "Image lerp function only works on images with same dimensions");
    return;
  }
  if (!hasPixels(*this) || !hasPixels(source) || !hasPixels(mask) || !hasPixels(output)) return;
  for (int64_t i = 0; i < byteSize; ++i) {
    const float m = static_cast<float>(mask.pixels[i]) / 255.0f;
    output.pixels[i] = static_cast<uint8_t>(static_cast<int32_t>(source.pixels[i] * (1 - m) + pixels[i] * m));
  }
  output.markAllDirty();
}

void Image::distort(int32_t x, int32_t y, int32_t w, int32_t h, const Image& map, int32_t scale,
                    Image& output) const {
  if (!sameSize(*this, map) || !sameSize(*this, output)) {
    logPrintf(kLogWarning, "Distort function currently requires all maps the same dimentions");
    return;
  }
  if (bytesPerPixel != 3 || map.bytesPerPixel != 3 || output.bytesPerPixel != 3) {
    logPrintf(kLogWarning, "Distort function only works on RGB images currently");
    return;
  }
  if (!hasPixels(*this) || !hasPixels(map) || !hasPixels(output)) return;
  // A scale of 0 would divide by zero: it leaves the pixels in place.
  for (int32_t i = 0; i < height; ++i) {
    for (int32_t j = 0; j < width; ++j) {
      int32_t g = j;
      int32_t l = i;
      const bool inside = j > x && j <= x + w && i > y && i < y + h;
      if (inside && scale != 0) {
        const uint8_t* m = map.pixel(j, i);
        g = j + (m[0] - 128) / scale;
        l = i + (m[1] - 128) / scale;
        if (g < 0) g += width;
        if (g >= width) g -= width;
        if (l < 0) l += height;
        if (l >= height) l -= height;
        g = g < 0 ? 0 : (g >= width ? width - 1 : g);
        l = l < 0 ? 0 : (l >= height ? height - 1 : l);
      }
      std::memcpy(output.pixel(j, i), pixel(g, l), 3);
    }
  }
  output.markAllDirty();
}

void Image::transfer(int32_t cx, int32_t cy, float radius, Image& destination) const {
  if (bytesPerPixel != 4 || destination.bytesPerPixel != 4) {
    logPrintf(kLogWarning, "Transfer must be done on rgba images");
    return;
  }
  if (!sameSize(*this, destination)) {
    logPrintf(kLogWarning, "Image lerp function only works on images with same dimensions");
    return;
  }
  if (!hasPixels(*this) || !hasPixels(destination) || !(radius > 0)) return;
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) {
      const uint8_t* s = pixel(column, row);
      if (s[3] == 0) continue;
      const auto dx = static_cast<float>(column - cx);
      const auto dy = static_cast<float>(row - cy);
      const float distance = std::sqrt(dx * dx + dy * dy);
      if (!(distance < radius)) continue;
      const float t = distance / radius;
      uint8_t* d = destination.pixel(column, row);
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(static_cast<int32_t>(t * d[c] + (1 - t) * s[c]));
      d[3] = s[3];
    }
  }
  destination.markAllDirty();
}

}  // namespace quarix
