/*
 * Brings decoded images and expected netpbm files into one form, rows from the top with four bytes
 * a pixel, so that one comparison can name the first pixel that differs. A fixture test decodes a
 * file, converts the result with pictureOf, reads the expected picture with parseNetpbm and hands
 * both to compareWith. Image keeps its bottom row first in memory, so the helpers that work with
 * top-first rows flip y, while bytesOfImage does not. LogCapture redirects the log for as long as
 * it lives, so two should not overlap.
 */
#pragma once
// Shared pieces of the image tests: fixtures, netpbm pictures as expected
// pixels, outside tools, and the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/outside_tools.h"
#include "common/temp_dir.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix::test {

inline std::string fixturePath(const std::string& name) { return std::string(QUARIX_IMAGE_FIXTURES) + "/" + name; }

inline std::string fixture(const std::string& name) {
  const std::string bytes = readFile(fixturePath(name));
  // A missing file fails the test without stopping it; the caller goes on with an empty string.
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

// The pointer is borrowed, so the string must outlive it and stay unchanged.
inline const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

using ImagePtr = std::unique_ptr<Image>;

// A picture as rows from the top, RGBA per pixel (alpha 255 where the
// source has none).
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
  // No bounds check. With width 3, pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20.
  const uint8_t* at(int32_t x, int32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// P5, P6 (maxval 255) and P7 (depth 1..4) files.
inline Picture parseNetpbm(const std::string& bytes) {
  Picture picture;
  std::istringstream in(bytes);
  std::string magic;
  in >> magic;
  int depth = 0;
  int maxval = 0;
  if (magic == "P7") {
    std::string key;
    while (in >> key && key != "ENDHDR") {
      // Keys not named here, such as TUPLTYPE, lose the rest of their line, so their values are
      // not taken for keys.
      if (key == "WIDTH") in >> picture.width;
      else if (key == "HEIGHT") in >> picture.height;
      else if (key == "DEPTH") in >> depth;
      else if (key == "MAXVAL") in >> maxval;
      else in.ignore(1 << 20, '\n');
    }
  } else {
    depth = magic == "P5" ? 1 : 3;
    in >> picture.width >> picture.height >> maxval;
  }
  // Extraction stops before the whitespace byte that ends the header; left unread, it would become
  // the first sample and shift the rest.
  in.get();
  EXPECT_EQ(maxval, 255);
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  picture.rgba.resize(count * 4);
  for (size_t i = 0; i < count; ++i) {
    // Samples the file lacks keep these defaults, so depth 3 comes out opaque.
    uint8_t v[4] = {0, 0, 0, 255};
    for (int c = 0; c < depth; ++c) v[c] = static_cast<uint8_t>(in.get());
    uint8_t* out = &picture.rgba[i * 4];
    // Depth 2 is grey plus alpha, so the second sample goes to alpha and not to green.
    if (depth <= 2) {
      out[0] = out[1] = out[2] = v[0];
      out[3] = depth == 2 ? v[1] : 255;
    } else {
      for (int c = 0; c < 4; ++c) out[c] = v[c];
    }
  }
  return picture;
}

// The image as a picture (rows from the top).
inline Picture pictureOf(const Image& image) {
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.pixel(x, image.height - 1 - y);
      uint8_t* out = &picture.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      if (image.bytesPerPixel == 1) {
        out[0] = out[1] = out[2] = p[0];
        out[3] = 255;
        continue;
      }
      const bool bgr = image.type == kImageBgr;
      out[0] = bgr ? p[2] : p[0];
      out[1] = p[1];
      out[2] = bgr ? p[0] : p[2];
      out[3] = image.bytesPerPixel == 4 ? p[3] : 255;
    }
  }
  return picture;
}

// The first differing pixel, or "" when the pictures are equal.
inline std::string compareWith(const Picture& expected, const Picture& actual, bool withAlpha) {
  // Sizes must match before the loops, because at() would otherwise index past the smaller
  // picture.
  if (expected.width != actual.width || expected.height != actual.height) {
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + " instead of " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  for (int32_t y = 0; y < expected.height; ++y) {
    for (int32_t x = 0; x < expected.width; ++x) {
      const uint8_t* e = expected.at(x, y);
      const uint8_t* a = actual.at(x, y);
      for (int c = 0; c < (withAlpha ? 4 : 3); ++c) {
        if (e[c] == a[c]) continue;
        std::ostringstream text;
        text << "pixel (" << x << ", " << y << ") channel " << c << ": " << int(a[c]) << " instead of " << int(e[c]);
        return text.str();
      }
    }
  }
  return "";
}

// Points the log at a temporary file while a test runs.
class LogCapture {
public:
  LogCapture() : path_(dir_.file("log.txt")) { setLogFilePath(path_); }
  // The body runs before the members are destroyed, so the log leaves the file before dir_ goes.
  ~LogCapture() { setLogFilePath(std::string()); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string text() const { return readFile(path_); }
  bool has(const std::string& line) const { return text().find(line) != std::string::npos; }

private:
  // Declared before path_, whose initializer calls dir_.file(); members are built in this order.
  TempDir dir_;
  std::string path_;
};

// An image from rows of bytes given top row first.
inline ImagePtr imageFromTopRows(uint32_t type, int32_t width, int32_t height, const std::vector<uint8_t>& bytes) {
  // The bytes must hold at least height full rows, with no padding between them.
  ImagePtr image(newImage(type, width, height));
  const size_t row = static_cast<size_t>(image->rowBytes());
  for (int32_t y = 0; y < height; ++y) {
    std::copy(bytes.begin() + static_cast<long>(row * y), bytes.begin() + static_cast<long>(row * (y + 1)),
              image->row(height - 1 - y));
  }
  return image;
}

// The image's bytes in memory order (bottom row first).
inline std::vector<uint8_t> bytesOfImage(const Image& image) {
  return std::vector<uint8_t>(image.pixels, image.pixels + image.byteSize);
}

}  // namespace quarix::test
