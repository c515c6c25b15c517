#pragma once
// The download cache's index file: a big-endian count, then for each entry
// the URL and the local path, each as a 32-bit length and its bytes, and two
// reserved 32-bit words. Text is stored as UTF-8 (an ASCII name reads the
// same as in the one-byte-per-character files of earlier versions).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quarix {

using DownloadIndexEntries = std::vector<std::pair<std::u16string, std::u16string>>;

std::vector<uint8_t> encodeDownloadIndex(const std::map<std::u16string, std::u16string>& entries);

// Decodes the pairs in file order into `entries`. Throws std::runtime_error
// "Read past EOF" when a field runs past the end; the pairs read before the
// damage are then already in `entries`.
void decodeDownloadIndex(const uint8_t* bytes, size_t length, DownloadIndexEntries& entries);

}  // namespace quarix
