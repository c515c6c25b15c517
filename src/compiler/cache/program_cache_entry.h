#pragma once
// The body of a program entry in the compiled-code cache: what the front end
// made of one script, kept so that a later start with the same script skips
// parsing. It lists every file the parse included, with a digest of the
// bytes it read, then the program's bitcode. The store's own header checks
// the key and the body's digest; this reader still trusts nothing in the
// body, since a disk fault or another build may have written it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/cache/stored_records.h"

namespace quarix {

using ContentDigest = std::array<uint8_t, 32>;

inline constexpr uint32_t kProgramEntryFormatVersion = 2;

struct IncludedFileRecord {
  std::string name;  // as the include line named it (UTF-8)
  bool once = false;  // read through INCLUDE_ONCE
  ContentDigest digest{};
  uint64_t size = 0;  // the bytes read (not kept in the entry)

  bool operator==(const IncludedFileRecord& other) const {
    return name == other.name && once == other.once && digest == other.digest;
  }
};

struct ProgramEntry {
  std::vector<IncludedFileRecord> includes;  // in the order the parse read them
  std::vector<StoredRecord> records;          // in the order the module had them
  std::string_view bitcode;                  // points into the decoded bytes
};

// The body for `entry`.
std::string encodeProgramEntry(const ProgramEntry& entry);

// The entry when `body` is exactly one well-formed body of this format
// version; nullopt for anything else. The result points into `body`.
std::optional<ProgramEntry> decodeProgramEntry(std::string_view body);

// The digest an included file's bytes are listed with (BLAKE3).
ContentDigest contentDigestOf(std::string_view bytes);

}  // namespace quarix
