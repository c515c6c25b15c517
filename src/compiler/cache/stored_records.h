#pragma once
// The records that describe a kept program's types, members and globals, as
// its program entry holds them: outside the bitcode, so that a start from
// the entry reads them without making an LLVM constant of every field. A
// field names a function or global of the program's module by its symbol;
// a record whose fields cannot be written this way (a constant's value)
// stays in the bitcode and is listed here by the name of its global, so
// the records keep their order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

struct StoredRecordField {
  enum class Kind : uint8_t { integer = 1, text = 2, list = 3, value = 4, null = 5 };
  Kind kind = Kind::null;
  int64_t integer = 0;
  std::string text;  // the text, or the symbol of a value
  std::vector<int32_t> list;

  bool operator==(const StoredRecordField& other) const = default;
};

struct StoredRecord {
  // Non-empty: the record is the module's global of this name.
  std::string inModule;
  std::vector<StoredRecordField> fields;

  bool operator==(const StoredRecord& other) const = default;
};

// A record has at most this many fields (the longest form has seven).
inline constexpr size_t kMostStoredRecordFields = 16;

void appendStoredRecords(std::string& out, const std::vector<StoredRecord>& records);

// Reads what appendStoredRecords wrote of `bytes`, all of it; nullopt for
// anything else (so reading and writing again gives the same bytes).
std::optional<std::vector<StoredRecord>> readStoredRecords(std::string_view bytes);

}  // namespace quarix
