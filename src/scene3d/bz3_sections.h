#pragma once
// The header and the three sections of a model file, decoded.

#include <cstdint>
#include <vector>

namespace quarix {

struct Bz3Sections {
  uint32_t version = 0;
  // Components, materials, skeleton; a section that was not asked for stays empty.
  std::vector<uint8_t> payloads[3];
};

enum class Bz3SectionsResult { kRead, kCorrupted, kCannotUncompress };

// Reads the header and walks the three sections, decoding those whose bit
// (1 << section) is set in `wanted`. kCorrupted for fewer than 64 bytes,
// another magic, no room left for a section header, a section length below
// its header's 16 bytes, or one longer than the bytes left (lengths of
// 4 GiB or more included). The CRC and size fields are not compared.
Bz3SectionsResult readBz3Sections(const uint8_t* data, uint32_t size, unsigned wanted, Bz3Sections& sections);

}  // namespace quarix
