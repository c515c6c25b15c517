/*
 * Packs a list of records into a compact byte string and unpacks it again. The writer puts out a
 * u32 record count, then each record in the layout given below, without checking what it is
 * handed. The reader walks the same layout with one EntryReader that all its helpers advance, and
 * a single failed read or check refuses the whole input, so a caller never gets a partial list. A
 * change to one direction needs the matching change in the other.
 */
#include "compiler/cache/stored_records.h"

#include "compiler/cache/entry_bytes.h"

namespace quarix {
namespace {

// Per record: form u8 (0: fields here, 1: in the module), then the global's
// name (u32 length), or a field count u8 and the fields, each a kind u8 and
// its value: integer i64, text and value u32 length and bytes, list u32
// count and i32 items, null nothing.
constexpr uint8_t kFieldsHere = 0;
constexpr uint8_t kInModule = 1;
// Longer than any symbol or member name a program makes.
constexpr uint64_t kLongestText = 1 << 20;
// The form byte and the byte after it. This is a lower bound for the count check: a record with
// one null field already takes 3 bytes.
constexpr size_t kSmallestRecord = 2;

// An empty name must be refused, since an empty inModule means that the record holds its own
// fields.
bool isName(std::string_view text) { return !text.empty() && text.find('\0') == std::string_view::npos; }

std::optional<StoredRecordField> readField(EntryReader& reader) {
  const auto kind = reader.little(1);
  if (!kind) return std::nullopt;
  StoredRecordField field;
  // Any byte can be cast here; one that matches no kind falls past the switch to the final
  // nullopt.
  field.kind = static_cast<StoredRecordField::Kind>(*kind);
  switch (field.kind) {
    case StoredRecordField::Kind::integer: {
      const auto value = reader.little(8);
      if (!value) return std::nullopt;
      field.integer = static_cast<int64_t>(*value);
      return field;
    }
    case StoredRecordField::Kind::text:
    case StoredRecordField::Kind::value: {
      const auto text = reader.text(4, kLongestText);
      if (!text || text->find('\0') != std::string_view::npos) return std::nullopt;
      // A text may be empty, but a value needs a symbol to name.
      if (field.kind == StoredRecordField::Kind::value && text->empty()) return std::nullopt;
      field.text = std::string(*text);
      return field;
    }
    case StoredRecordField::Kind::list: {
      const auto count = reader.count(4);
      if (!count) return std::nullopt;
      field.list.reserve(static_cast<size_t>(*count));
      // The items are dereferenced untested, which relies on count(4) refusing a count that the
      // remaining bytes cannot hold.
      for (uint64_t i = 0; i < *count; ++i) field.list.push_back(static_cast<int32_t>(*reader.little(4)));
      return field;
    }
    case StoredRecordField::Kind::null: return field;
  }
  return std::nullopt;
}

}  // namespace

void appendStoredRecords(std::string& out, const std::vector<StoredRecord>& records) {
  appendLittle(out, records.size(), 4);
  for (const StoredRecord& record : records) {
    if (!record.inModule.empty()) {
      appendLittle(out, kInModule, 1);
      appendText(out, record.inModule, 4);
      continue;
    }
    appendLittle(out, kFieldsHere, 1);
    // One byte holds the count, and the reader takes only 1 to kMostStoredRecordFields, so callers
    // must stay in that range.
    appendLittle(out, record.fields.size(), 1);
    for (const StoredRecordField& field : record.fields) {
      appendLittle(out, static_cast<uint8_t>(field.kind), 1);
      switch (field.kind) {
        case StoredRecordField::Kind::integer: appendLittle(out, static_cast<uint64_t>(field.integer), 8); break;
        case StoredRecordField::Kind::text:
        case StoredRecordField::Kind::value: appendText(out, field.text, 4); break;
        case StoredRecordField::Kind::list:
          appendLittle(out, field.list.size(), 4);
          for (int32_t item : field.list) appendLittle(out, static_cast<uint32_t>(item), 4);
          break;
        case StoredRecordField::Kind::null: break;
      }
    }
  }
}

std::optional<std::vector<StoredRecord>> readStoredRecords(std::string_view bytes) {
  EntryReader reader(bytes);
  const auto count = reader.count(kSmallestRecord);
  if (!count) return std::nullopt;
  std::vector<StoredRecord> records(static_cast<size_t>(*count));
  for (StoredRecord& record : records) {
    const auto form = reader.little(1);
    // Comparing optionals lets a failed read match neither form, so it ends at the refusal below.
    if (form == std::optional<uint64_t>(kInModule)) {
      const auto name = reader.text(4, kLongestText);
      if (!name || !isName(*name)) return std::nullopt;
      record.inModule = std::string(*name);
      continue;
    }
    if (form != std::optional<uint64_t>(kFieldsHere)) return std::nullopt;
    const auto fields = reader.little(1);
    if (!fields || *fields == 0 || *fields > kMostStoredRecordFields) return std::nullopt;
    record.fields.reserve(static_cast<size_t>(*fields));
    for (uint64_t i = 0; i < *fields; ++i) {
      auto field = readField(reader);
      if (!field) return std::nullopt;
      record.fields.push_back(std::move(*field));
    }
  }
  if (!reader.atEnd()) return std::nullopt;
  return records;
}

}  // namespace quarix
