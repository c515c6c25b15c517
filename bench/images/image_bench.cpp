// One image operation on a file, for bench/images/run to time as a whole
// process beside the library tools doing the same work.
//   quarix_image_bench decode FILE
//   quarix_image_bench encode FILE OUT [QUALITY]   (decodes FILE, writes OUT by its extension)
//   quarix_image_bench resize FILE WIDTH HEIGHT [INTERPOLATION]
// Prints the operation's own time in milliseconds and a sampled checksum.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "images/image.h"
#include "images/image_files.h"
#include "tools/image_bench_support.h"

namespace {

using quarix::bench::millisecondsSince;
using quarix::bench::readAll;
using quarix::bench::sampledChecksum;

int usage() {
  std::fprintf(stderr, "usage: quarix_image_bench decode FILE | encode FILE OUT [QUALITY] | resize FILE W H [MODE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string operation = argv[1];
  const std::vector<uint8_t> bytes = readAll(argv[2]);
  auto start = std::chrono::steady_clock::now();
  quarix::Image* image = quarix::decodeImage(argv[2], bytes.data(), bytes.size(), 0, 0);
  if (image == nullptr) {
    std::fprintf(stderr, "quarix_image_bench: cannot decode %s\n", argv[2]);
    return 1;
  }
  double elapsed = millisecondsSince(start);
  if (operation == "encode" && argc >= 4) {
    start = std::chrono::steady_clock::now();
    const float quality = argc >= 5 ? std::strtof(argv[4], nullptr) : 0.85f;
    if (quarix::saveImage(argv[3], *image, quality) != 0) {
      std::fprintf(stderr, "quarix_image_bench: cannot write %s\n", argv[3]);
      return 1;
    }
    elapsed = millisecondsSince(start);
  } else if (operation == "resize" && argc >= 5) {
    start = std::chrono::steady_clock::now();
    image->resize(std::atoi(argv[3]), std::atoi(argv[4]), argc >= 6 ? std::atoi(argv[5]) : 2);
    elapsed = millisecondsSince(start);
  } else if (operation != "decode") {
    return usage();
  }
  std::printf("%.1f ms, checksum %llu\n", elapsed, sampledChecksum(*image));
  delete image;
  return 0;
}
