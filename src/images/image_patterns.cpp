// Fills and procedural patterns: colour fills, random noise and blocks,
// points, bricks, cellular noise and normal maps.
#include <cmath>
#include <cstring>
#include <vector>

#include "images/image.h"
#include "images/pixel_loops.h"
#include "support/random_generator.h"

namespace quarix {

namespace {

// The bytes a colour argument puts into one pixel of the image.
void pixelBytesOf(uint32_t colour, int32_t bytesPerPixel, uint8_t out[4]) {
  // A one-byte pixel takes byte 3 of the colour. For wider pixels all four bytes are filled in,
  // and fillRect copies just as many as a pixel holds.
  if (bytesPerPixel == 1) {
    out[0] = colourByte(colour, 3);
    return;
  }
  for (int c = 0; c < 4; ++c) out[c] = colourByte(colour, c);
}

// Keeps the upper 8 of 15 random bits, so 32767 gives 255.
uint8_t randomByte() { return static_cast<uint8_t>(nextRandom15() >> 7); }

}  // namespace

void Image::fill(uint32_t colour) { fillRect(0, 0, width, height, colour); }

void Image::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  // Other patterns here pass rectangles that may stick out of the image or be empty, and rely on
  // this clipping and the check after it.
  clampRect(x, y, w, h);
  if (w <= 0 || h <= 0) return;
  uint8_t bytes[4];
  pixelBytesOf(colour, bytesPerPixel, bytes);
  const auto count = static_cast<size_t>(bytesPerPixel);
  forEachPixelIn(*this, x, y, w, h, [&](uint8_t* p) { std::memcpy(p, bytes, count); });
  markDirty(x, y, w, h);
}

void Image::noise(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t seed) {
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  clampRect(x, y, w, h);
  if (w <= 0 || h <= 0) return;
  // Seeding before the first draw ties the pattern to the seed. Since values are drawn pixel by
  // pixel over the clipped rectangle, clipping it differently also changes which value lands
  // where.
  seedRandomGenerator(seed);
  const int bytes = colourBytesOf(*this);
  forEachPixelIn(*this, x, y, w, h, [&](uint8_t* p) {
    for (int c = 0; c < bytes; ++c) p[c] = randomByte();
  });
  markDirty(x, y, w, h);
}

void Image::noiseBlocks(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t seed, int32_t columns, int32_t rows) {
  if (w < columns || h < rows || rows < 1 || columns < 1) return;
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  clampRect(x, y, w, h);
  seedRandomGenerator(seed);
  // Integer division drops the remainder: a width of 100 in 3 columns gives cells of 33, and the
  // last pixel column keeps its old content.
  const int32_t cellWidth = w / columns;
  const int32_t cellHeight = h / rows;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      // Three separate statements fix the order of the draws; inside one expression the order of
      // evaluation would be left open and the colours could differ between compilers.
      const uint32_t r = randomByte();
      const uint32_t g = randomByte();
      const uint32_t b = randomByte();
      fillRect(x + column * cellWidth, y + row * cellHeight, cellWidth, cellHeight,
               (r << 24) | (g << 16) | (b << 8) | 0xFF);
    }
  }
}

void Image::points(int32_t x, int32_t y, int32_t w, int32_t h, int32_t count, uint32_t seed) {
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  clampRect(x, y, w, h);
  if (w <= 0 || h <= 0) return;
  seedRandomGenerator(seed);
  // Fills the background with white first, because the points below are drawn by zeroing colour
  // bytes.
  fillRect(x, y, w, h, 0xFFFFFFFFu);
  const int bytes = colourBytesOf(*this);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t r1 = nextRandom15();
    const int32_t r2 = nextRandom15();
    // The product is formed in 64 bits: a width of 100000 times 32767 would not fit in 32.
    const int64_t column = x + 1 + static_cast<int64_t>(w) * r1 / 32767;
    const int64_t row = y + static_cast<int64_t>(h) * r2 / 32767;
    // The largest draw falls just past the edge: for a rectangle covering an image 100 high, r2 =
    // 32767 gives row 100. Such a point is dropped, but both its draws are spent, so later points
    // do not move.
    if (column < 0 || column >= width || row < 0 || row >= height) continue;
    std::memset(pixel(static_cast<int32_t>(column), static_cast<int32_t>(row)), 0, static_cast<size_t>(bytes));
  }
}

void Image::brick(int32_t rows, int32_t columns, int32_t mortar) {
  if (rows < 1 || columns < 1 || bytesPerPixel == 0 || !hasPixels(*this)) return;
  fill(0x000000FF);
  const int32_t brickHeight = height / rows;
  const int32_t brickWidth = width / columns;
  for (int32_t i = 0; i < rows; ++i) {
    // Multiplying before dividing spreads the remainder over the rows: height 100 with 3 rows puts
    // them at 0, 33 and 66.
    const int32_t top = i * height / rows;
    fillRect(0, top, width, mortar, 0xFFFFFFFFu);
    // Odd rows move by half a brick, which staggers the vertical joints.
    const int32_t shift = (i & 1) ? brickWidth / 2 : 0;
    for (int32_t j = 0; j < columns; ++j) {
      // The extra pixel of height closes the gap left by rounding. In the example of 100 in 3
      // rows, the last joint runs from 66 for 34 pixels and reaches the bottom.
      fillRect(j * width / columns + shift, top, mortar, brickHeight + 1, 0xFFFFFFFFu);
    }
  }
}

// With no points (or every distance equal) there is nothing to normalise:
// every pixel takes 0.
void Image::cellNoise(int32_t pointCount, uint32_t seed, bool tile) {
  if (bytesPerPixel == 0 || !hasPixels(*this)) return;
  seedRandomGenerator(seed);
  struct Point {
    int32_t x, y;
  };
  std::vector<Point> sites;
  for (int32_t i = 0; i < pointCount; ++i) {
    // A draw of 32767 gives px equal to the width, one past the last column. That does no harm,
    // because sites are used for distances and not as indices.
    const auto px = static_cast<int32_t>(nextRandom15() / 32767.0 * width);
    const auto py = static_cast<int32_t>(nextRandom15() / 32767.0 * height);
    sites.push_back({px, py});
  }
  std::vector<int32_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
  float smallest = 1000000;
  float largest = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The starting value also caps the result: a pixel with no site within about 316 pixels, the
      // square root of 100000, is treated as being that far away.
      int64_t best = 100000;
      for (const Point& site : sites) {
        int64_t dx = std::abs(x - site.x);
        int64_t dy = std::abs(y - site.y);
        // Takes the shorter way across the edge, so the pattern continues when repeated. With
        // width 100, x = 5 and a site at 95, the distance is 10 instead of 90.
        if (tile && dx > width / 2) dx = width - dx;
        if (tile && dy > height / 2) dy = height - dy;
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 < best) best = d2;
      }
      const float d = std::sqrt(static_cast<float>(best));
      values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<int32_t>(d);
      if (d < smallest) smallest = d;
      if (d > largest) largest = d;
    }
  }
  const float span = largest - smallest;
  size_t i = 0;
  forEachPixel(*this, [&](uint8_t* p) {
    // Depends on forEachPixel visiting pixels row by row, the order in which values was filled. A
    // second pass is needed because the scaling uses the extremes of the whole image: with 0 and
    // 50, a distance of 25 becomes 127.
    const int32_t v = values[i++];
    const uint8_t value = span > 0 ? static_cast<uint8_t>(static_cast<int32_t>(255 * (v - smallest) / span)) : 0;
    if (bytesPerPixel == 1) {
      p[0] = value;
      return;
    }
    p[0] = p[1] = p[2] = value;
    if (bytesPerPixel == 4) p[3] = 255;
  });
  markAllDirty();
}

// Reads channel 0 of an unchanged copy. Without wrap the horizontal
// neighbour of a row's last pixel is the next row's first (the very last
// pixel of the image uses the image's first), and the last row's vertical
// neighbour is row 0.
void Image::normalMap(bool wrap) {
  if (!isColourImage(*this) || !hasPixels(*this)) return;
  const int64_t count = static_cast<int64_t>(width) * height;
  std::vector<uint8_t> heights(static_cast<size_t>(count));
  // Addresses pixels by a running index, which requires rows to follow each other without padding.
  // The copy is needed because channel 0 is overwritten below while neighbours still read it.
  for (int64_t i = 0; i < count; ++i) heights[static_cast<size_t>(i)] = pixels[i * bytesPerPixel];
  auto v = [&](int32_t x, int32_t y) {
    return static_cast<float>(heights[static_cast<size_t>(static_cast<int64_t>(y) * width + x)]);
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int64_t index = static_cast<int64_t>(y) * width + x;
      float right;
      float up;
      if (wrap) {
        // The first column and row compare with the opposite edge.
        right = x == 0 ? v(width - 1, y) : v((x + 1) % width, y);
        up = y == 0 ? v(x, height - 1) : v(x, (y + 1) % height);
      } else {
        right = heights[static_cast<size_t>((index + 1) % count)];
        up = v(x, y + 1 < height ? y + 1 : 0);
      }
      // A difference of 0 maps to 128, so flat areas become (128, 128, 255). A height of 100
      // beside 151 on the right gives -0.2, and channel 1 becomes 102; channel 0 takes the
      // vertical difference. A fourth byte is left as it was.
      const float dh = (v(x, y) - right) / 255.0f;
      const float dv = (v(x, y) - up) / 255.0f;
      uint8_t* p = pixels + index * bytesPerPixel;
      p[0] = static_cast<uint8_t>(static_cast<int32_t>((dv + 1) * 128));
      p[1] = static_cast<uint8_t>(static_cast<int32_t>((dh + 1) * 128));
      p[2] = 255;
    }
  }
  markAllDirty();
}

}  // namespace quarix
