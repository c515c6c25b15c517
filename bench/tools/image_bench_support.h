#pragma once
// What the image benchmarks' programs share: reading a file whole, timing,
// and a checksum that keeps the timed work from being optimised away.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "images/image.h"

namespace quarix::bench {

inline std::vector<uint8_t> readAll(const char* path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return bytes;
  uint8_t buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return bytes;
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sampled: summing every byte would cost more than some of the work timed.
inline unsigned long long sampledChecksum(const Image& image) {
  uint64_t checksum = 0;
  for (int64_t i = 0; i < image.byteSize; i += 4093) checksum = checksum * 31 + image.pixels[i];
  return static_cast<unsigned long long>(checksum);
}

}  // namespace quarix::bench
