// One APT1 operation on a file, for bench/apt/run to time as a whole
// process beside the JPEG and PNG tools doing the same work.
//   quarix_apt_bench synthetic WIDTH HEIGHT OUT.ppm   (writes the synthetic test picture)
//   quarix_apt_bench encode IN.ppm OUT.apt QUALITY
//   quarix_apt_bench decode IN.apt [OUT.ppm]
// encode and decode print the operation's own time in milliseconds and a
// sampled checksum of the pixels.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "images/apt/apt.h"
#include "images/image.h"
#include "tools/image_bench_support.h"

namespace {

using quarix::bench::millisecondsSince;
using quarix::bench::readAll;
using quarix::bench::sampledChecksum;

// The prefix goes out first, then the bytes. The file is closed before the result is combined, so
// a failed write still releases it, and an error reported only at closing counts as a failure too.
// An empty prefix writes nothing and passes.
bool writeAll(const char* path, const void* bytes, size_t length, const std::string& prefix = {}) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(prefix.data(), 1, prefix.size(), file) == prefix.size();
  ok = ok && std::fwrite(bytes, 1, length, file) == length;
  return std::fclose(file) == 0 && ok;
}

// The pixels are written exactly as they lie in memory, so the image must hold three tightly
// packed bytes a pixel for the header to describe it.
bool writePpm(const char* path, const quarix::Image& image) {
  const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  return writeAll(path, image.pixels, static_cast<size_t>(image.byteSize), header);
}

// A binary P6 file with 8-bit samples; the header's fields may be separated
// by any white space and comments.
quarix::Image* readPpm(const std::vector<uint8_t>& bytes) {
  size_t at = 2;
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') return nullptr;
  // Reads the next header field. The position is captured by reference, so each call goes on where
  // the last one stopped; a field without digits gives -1, which the checks below refuse.
  auto number = [&]() -> long {
    while (at < bytes.size()) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else if (std::isspace(bytes[at]) != 0) {
        ++at;
      } else {
        break;
      }
    }
    long value = 0;
    bool any = false;
    // The bound stops a long run of digits at seven, at most 9,999,999, so the value cannot
    // overflow.
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && value < 1000000) {
      value = value * 10 + (bytes[at++] - '0');
      any = true;
    }
    return any ? value : -1;
  };
  const long width = number();
  const long height = number();
  const long maximum = number();
  if (width <= 0 || height <= 0 || maximum != 255 || at >= bytes.size()) return nullptr;
  ++at;  // the single white-space byte before the samples
  const auto size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  // The position is at most the size here, so the unsigned subtraction cannot wrap. Bytes after
  // the samples are tolerated.
  if (bytes.size() - at < size) return nullptr;
  auto* image = new quarix::Image(quarix::kImageRgb, static_cast<int32_t>(width), static_cast<int32_t>(height));
  // An image without pixels is still an object on the heap and has to be deleted. On success the
  // caller owns the image.
  if (image->pixels == nullptr) {
    delete image;
    return nullptr;
  }
  std::memcpy(image->pixels, bytes.data() + at, size);
  return image;
}

// Screen-like content: smooth gradients, flat panels with sharp edges, a
// ringed disc, fine stripes and a little deterministic noise.
void drawSynthetic(quarix::Image& image) {
  // The fixed seed makes every run draw the same picture for a given size.
  uint32_t seed = 12345;
  auto noise = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    // The top three bits give 0 to 7, so the noise runs from -3 to 4.
    return static_cast<int32_t>(seed >> 29) - 3;
  };
  const int32_t w = image.width;
  const int32_t h = image.height;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int32_t r = x * 255 / w;
      int32_t g = y * 255 / h;
      int32_t b = 128 + static_cast<int32_t>(100 * std::sin((x + y) * 0.01));
      const int32_t cx = x - w / 2;
      const int32_t cy = y - h / 2;
      const int32_t radius2 = cx * cx + cy * cy;
      // Comparing squares saves a root for the pixels outside the disc. The disc is tested first
      // and so covers the panels where they overlap.
      if (radius2 < (w / 5) * (w / 5)) {
        // Rings are 12 pixels wide: distances 0 to 11 are light, 12 to 23 dark, and so on.
        const bool ring = (static_cast<int32_t>(std::sqrt(static_cast<double>(radius2))) / 12) % 2 == 0;
        r = ring ? 240 : 30;
        g = ring ? 200 : 60;
        b = ring ? 40 : 160;
      } else if (x > w / 16 && x < w / 3 && y > h / 16 && y < h / 3) {
        r = 250, g = 250, b = 250;
      } else if (x > 2 * w / 3 && y > 2 * h / 3 && y < 5 * h / 6) {
        // Each stripe is three rows high.
        const bool stripe = (y / 3) % 2 == 0;
        r = g = b = stripe ? 20 : 235;
      } else {
        // Only the gradient gets noise, which keeps the panels, disc and stripes exactly flat.
        r += noise(), g += noise(), b += noise();
      }
      uint8_t* pixel = image.pixel(x, y);
      // Noise can push a gradient value below 0; without the clamp, -3 would become 253.
      pixel[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      pixel[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      pixel[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
    }
  }
}

// Returns 2, so that callers can return it directly and bad arguments differ from a failed
// operation, which gives 1.
int usage() {
  std::fprintf(stderr,
               "usage: quarix_apt_bench synthetic W H OUT.ppm | encode IN.ppm OUT.apt QUALITY"
               " | decode IN.apt [OUT.ppm]\n");
  return 2;
}

int synthetic(int argc, char** argv) {
  if (argc != 5) return usage();
  quarix::Image image(quarix::kImageRgb, std::atoi(argv[2]), std::atoi(argv[3]));
  if (image.pixels == nullptr) return usage();
  drawSynthetic(image);
  return writePpm(argv[4], image) ? 0 : 1;
}

int encode(int argc, char** argv) {
  if (argc != 5) return usage();
  quarix::Image* image = readPpm(readAll(argv[2]));
  if (image == nullptr) {
    std::fprintf(stderr, "quarix_apt_bench: %s is not an 8-bit P6 file\n", argv[2]);
    return 1;
  }
  // Only the encoder is timed; reading, the checksum and writing stay outside.
  const auto start = std::chrono::steady_clock::now();
  const std::string stream = quarix::aptEncode(*image, std::strtof(argv[4], nullptr));
  const double elapsed = millisecondsSince(start);
  const unsigned long long checksum = sampledChecksum(*image);
  delete image;
  // An empty stream is treated as a failed encoding and leaves the output file untouched.
  if (stream.empty() || !writeAll(argv[3], stream.data(), stream.size())) {
    std::fprintf(stderr, "quarix_apt_bench: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("%.1f ms, %zu bytes, checksum %llu\n", elapsed, stream.size(), checksum);
  return 0;
}

int decode(int argc, char** argv) {
  if (argc != 3 && argc != 4) return usage();
  const std::vector<uint8_t> bytes = readAll(argv[2]);
  const auto start = std::chrono::steady_clock::now();
  quarix::Image* image = quarix::aptDecode(bytes.data(), bytes.size(), nullptr);
  const double elapsed = millisecondsSince(start);
  if (image == nullptr) {
    std::fprintf(stderr, "quarix_apt_bench: cannot decode %s\n", argv[2]);
    return 1;
  }
  // Without an output path nothing is written and that counts as success. A failed write still
  // prints the time, but the exit status becomes 1.
  const bool written = argc != 4 || writePpm(argv[3], *image);
  std::printf("%.1f ms, checksum %llu\n", elapsed, sampledChecksum(*image));
  delete image;
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string operation = argv[1];
  if (operation == "synthetic") return synthetic(argc, argv);
  if (operation == "encode") return encode(argc, argv);
  if (operation == "decode") return decode(argc, argv);
  return usage();
}
