/*
 * Encodes a program entry and reads it back, and makes the digests its included files are listed
 * with. Both directions go through the fields in the same order, so they must change together,
 * along with the format version. The decoder gives up at the first field that does not fit; on
 * success the names, digests and records are held by the entry itself, while the bitcode remains a
 * view of the body, which must outlive it.
 */
#include "compiler/cache/program_cache_entry.h"

#include <cstring>

#include <llvm/ADT/StringRef.h>
#include <llvm/Support/BLAKE3.h>

#include "compiler/cache/entry_bytes.h"

namespace quarix {
namespace {

constexpr char kMagic[8] = {'Q', 'X', 'P', 'R', 'O', 'G', '\r', '\n'};
// A name longer than any path the file layer opens is no entry of ours.
constexpr size_t kLongestName = 4096;

// Header: magic[8], version u32, include count u32; per include: once u8,
// name length u32, name, digest[32]; then the records' length u64 and the
// records; then bitcode length u64 and the bitcode to the end of the body.
constexpr size_t kSmallestInclude = 1 + 4 + 32;

}  // namespace

ContentDigest contentDigestOf(std::string_view bytes) {
  llvm::BLAKE3 hash;
  hash.update(llvm::StringRef(bytes.data(), bytes.size()));
  return hash.final<32>();
}

std::string encodeProgramEntry(const ProgramEntry& entry) {
  std::string body(kMagic, sizeof kMagic);
  appendLittle(body, kProgramEntryFormatVersion, 4);
  appendLittle(body, entry.includes.size(), 4);
  for (const IncludedFileRecord& include : entry.includes) {
    appendLittle(body, include.once ? 1 : 0, 1);
    appendLittle(body, include.name.size(), 4);
    body += include.name;
    body.append(reinterpret_cast<const char*>(include.digest.data()), include.digest.size());
  }
  // Built in a string of its own because its length has to be written before it.
  std::string records;
  appendStoredRecords(records, entry.records);
  appendText(body, records, 8);
  appendLittle(body, entry.bitcode.size(), 8);
  body += entry.bitcode;
  return body;
}

std::optional<ProgramEntry> decodeProgramEntry(std::string_view body) {
  EntryReader reader(body);
  const auto magic = reader.bytes(sizeof kMagic);
  if (!magic || std::memcmp(magic->data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  if (reader.little(4) != std::optional<uint64_t>(kProgramEntryFormatVersion)) return std::nullopt;
  const auto count = reader.little(4);
  // An include takes at least 1 + 4 + 32 = 37 bytes even before its name, so 370 bytes left allow
  // at most 10. This bounds the reserve below when the count is damaged.
  if (!count || *count > reader.remaining() / kSmallestInclude) return std::nullopt;
  ProgramEntry entry;
  entry.includes.reserve(static_cast<size_t>(*count));
  for (uint64_t i = 0; i < *count; ++i) {
    const auto once = reader.little(1);
    if (!once || *once > 1) return std::nullopt;
    const auto length = reader.little(4);
    if (!length || *length == 0 || *length > kLongestName) return std::nullopt;
    const auto name = reader.bytes(*length);
    const auto digest = reader.bytes(32);
    if (!name || !digest || name->find('\0') != std::string_view::npos) return std::nullopt;
    // The size field is not stored, so it stays 0 here; comparing two records ignores it.
    IncludedFileRecord& include = entry.includes.emplace_back();
    include.name = std::string(*name);
    include.once = *once == 1;
    std::memcpy(include.digest.data(), digest->data(), include.digest.size());
  }
  // This limit is taken before the length field is read, so it is 8 bytes wider than what follows;
  // the reader's own check against the remaining bytes is the tighter one.
  const auto recordBytes = reader.text(8, reader.remaining());
  if (!recordBytes) return std::nullopt;
  auto records = readStoredRecords(*recordBytes);
  if (!records) return std::nullopt;
  entry.records = std::move(*records);
  const auto length = reader.little(8);
  // The bitcode must fill the rest of the body exactly, which rules out trailing bytes and also
  // means the read on the next line cannot fail.
  if (!length || *length != reader.remaining() || *length == 0) return std::nullopt;
  entry.bitcode = *reader.bytes(*length);
  return entry;
}

}  // namespace quarix
