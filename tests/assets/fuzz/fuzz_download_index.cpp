// libFuzzer target: the download cache's index decoder from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "assets/download_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::DownloadIndexEntries entries;
  try {
    quarix::decodeDownloadIndex(data, size, entries);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
