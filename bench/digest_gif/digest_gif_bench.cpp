// Times the code cache's digests, MD5 and GIF decoding in one process.
//   quarix_digest_gif_bench [-r REPETITIONS] digest
//   quarix_digest_gif_bench [-r REPETITIONS] gif FILE...
// Each row: the median time of one repetition with the lowest and highest,
// and a checksum of the results that keeps the work from being dropped.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "compiler/cache/sha256_digest.h"
#include "images/codecs/codecs.h"
#include "images/image.h"
#include "support/md5.h"
#include "tools/image_bench_support.h"

namespace {

using quarix::bench::millisecondsSince;

int repetitions = 9;

// Runs work REPETITIONS times (after one run to warm up) and prints the row.
void row(const char* label, const std::function<uint64_t()>& work) {
  uint64_t checksum = work();
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = std::chrono::steady_clock::now();
    checksum += work();
    times.push_back(millisecondsSince(start));
  }
  std::sort(times.begin(), times.end());
  std::printf("%-40s %9.3f ms (%.3f-%.3f)  checksum %llu\n", label, times[times.size() / 2], times.front(),
              times.back(), static_cast<unsigned long long>(checksum % 1000003));
}

// Bytes that look like what the cache digests: text for a source, mixed
// bytes for a stored object. Fixed seed, so every run digests the same.
std::string sourceLike(size_t size) {
  static const char* const kWords[] = {"METHOD ", "INT ", "total ", "+= ", "i\n", "LOOP ", "END LOOP\n",
                                       "PRINTLN ", "\"name\" ", "RETURN ", "STRING ", "= 1\n"};
  std::string text;
  uint32_t state = 1;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % 12];
  }
  text.resize(size);
  return text;
}

std::string objectLike(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 7;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>((state >> 16) & ((state & 0x100) ? 0xFF : 0x0F));
  }
  return bytes;
}

uint64_t sha(const std::string& bytes) { return quarix::sha256(bytes.data(), bytes.size())[0]; }

void digestRows() {
  const std::string source = sourceLike(300 * 1024);
  const std::string object = objectLike(512 * 1024);
  // A warm start names each text constant by its digest: many short texts.
  std::vector<std::string> texts;
  for (int i = 0; i < 10000; ++i) texts.push_back(sourceLike(static_cast<size_t>(8 + i % 90)) + std::to_string(i));
  row("SHA-256 source 300 KiB", [&] { return sha(source); });
  row("SHA-256 object 512 KiB", [&] { return sha(object); });
  row("SHA-256 10,000 texts of 8-100 bytes", [&] {
    uint64_t sum = 0;
    for (const std::string& text : texts) sum += sha(text);
    return sum;
  });
  row("MD5 10,000 texts of 8-100 bytes", [&] {
    uint64_t sum = 0;
    for (const std::string& text : texts) sum += static_cast<uint8_t>(quarix::md5Hex(text, true)[0]);
    return sum;
  });
  const std::string longText = sourceLike(4 * 1024 * 1024);
  row("MD5 text of 4 MiB", [&] { return static_cast<uint8_t>(quarix::md5Hex(longText, true)[0]); });
}

void gifRows(int count, char** files) {
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> bytes = quarix::bench::readAll(files[i]);
    if (bytes.empty()) {
      std::fprintf(stderr, "quarix_digest_gif_bench: cannot read %s\n", files[i]);
      std::exit(1);
    }
    const char* name = std::strrchr(files[i], '/');
    const std::string label = std::string("GIF ") + (name != nullptr ? name + 1 : files[i]);
    row(label.c_str(), [&] {
      quarix::Image* image = quarix::decodeGif(bytes.data(), bytes.size(), 0, 0);
      if (image == nullptr) {
        std::fprintf(stderr, "quarix_digest_gif_bench: cannot decode %s\n", files[i]);
        std::exit(1);
      }
      const uint64_t sum = quarix::bench::sampledChecksum(*image);
      delete image;
      return sum;
    });
  }
}

int usage() {
  std::fprintf(stderr, "usage: quarix_digest_gif_bench [-r N] digest | gif FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  if (at + 1 < argc && std::strcmp(argv[at], "-r") == 0) {
    repetitions = std::max(1, std::atoi(argv[at + 1]));
    at += 2;
  }
  if (at >= argc) return usage();
  if (std::strcmp(argv[at], "digest") == 0) {
    digestRows();
  } else if (std::strcmp(argv[at], "gif") == 0 && at + 1 < argc) {
    gifRows(argc - at - 1, argv + at + 1);
  } else {
    return usage();
  }
  return 0;
}
