/*
 * Turns a part manifest into bytes and back, and makes the key it is stored under. The put
 * functions and the read functions mirror each other field by field, so a change to one side needs
 * the same change on the other and a new format version. Reading runs front to back through one
 * shared EntryReader, and the first bad field ends the whole decode with nullopt. Counts are held
 * against the bytes left before anything is reserved or looped over.
 */
#include "compiler/cache/part_manifest.h"

#include <algorithm>
#include <cstring>

#include <llvm/Support/BLAKE3.h>

#include "compiler/cache/entry_bytes.h"

namespace quarix {
namespace {

// Eight characters with no closing NUL, so uses of it go by sizeof and not by string functions.
constexpr char kMagic[8] = {'Q', 'X', 'P', 'A', 'R', 'T', '\r', '\n'};
// Bounds a damaged count or length can never get past: a name, a slot
// list, an identity (every name of a part joined) and the tier bitcode are
// each far below them in any program the engine compiles.
constexpr uint64_t kLongestName = 1u << 16;
constexpr uint64_t kMostHeads = 1u << 16;

void putSymbols(std::string& out, const std::vector<ManifestSymbol>& symbols) {
  appendLittle(out, symbols.size(), 4);
  for (const ManifestSymbol& symbol : symbols) {
    appendText(out, symbol.name, 4);
    appendLittle(out, symbol.flags, 1);
    appendLittle(out, symbol.targetFlags, 1);
  }
}

void putPart(std::string& out, const ManifestPart& part) {
  appendText(out, part.identity, 4);
  putSymbols(out, part.symbols);
}

// The outer optional says whether the read worked, the inner value is the flag. Bytes above 1 are
// refused, so a flag has just one accepted spelling for each value.
std::optional<bool> readFlag(EntryReader& reader) {
  const auto value = reader.little(1);
  if (!value || *value > 1) return std::nullopt;
  return *value == 1;
}

// A symbol name: not empty, no NUL.
std::optional<std::string> readName(EntryReader& reader) {
  const auto taken = reader.text(4, kLongestName);
  if (!taken || taken->empty() || taken->find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(*taken);
}

// The least a name can take: four length bytes and one character. A symbol adds two flag bytes,
// making 7, so with 70 bytes left a count above 10 is refused before any memory is reserved.
constexpr size_t kSmallestName = 4 + 1;
constexpr size_t kSmallestSymbol = kSmallestName + 2;

std::optional<std::vector<ManifestSymbol>> readSymbols(EntryReader& reader) {
  const auto count = reader.count(kSmallestSymbol);
  if (!count) return std::nullopt;
  std::vector<ManifestSymbol> symbols;
  symbols.reserve(static_cast<size_t>(*count));
  for (uint64_t i = 0; i < *count; ++i) {
    // All three fields are read before the test. A failed read leaves the later ones at a wrong
    // position, which does no harm because the whole result is dropped.
    auto name = readName(reader);
    const auto flags = reader.little(1);
    const auto targetFlags = reader.little(1);
    if (!name || !flags || !targetFlags) return std::nullopt;
    symbols.push_back({std::move(*name), static_cast<uint8_t>(*flags), static_cast<uint8_t>(*targetFlags)});
  }
  return symbols;
}

std::optional<ManifestPart> readPart(EntryReader& reader) {
  // The limit is the largest value four bytes can hold, so in effect only the bytes left bound the
  // identity.
  const auto identity = reader.text(4, UINT32_MAX);
  if (!identity || identity->empty()) return std::nullopt;
  auto symbols = readSymbols(reader);
  if (!symbols) return std::nullopt;
  return ManifestPart{std::string(*identity), std::move(*symbols)};
}

std::optional<TieredFunction> readTieredFunction(EntryReader& reader) {
  TieredFunction function;
  auto name = readName(reader);
  auto slot = readName(reader);
  // Each head needs four bytes for its number and at least five for its slot name, so 90 bytes
  // left allow at most 10 heads.
  const auto heads = reader.count(4 + kSmallestName);
  if (!name || !slot || !heads || *heads > kMostHeads) return std::nullopt;
  function.name = std::move(*name);
  function.slot = std::move(*slot);
  for (uint64_t i = 0; i < *heads; ++i) {
    const auto head = reader.little(4);
    if (!head) return std::nullopt;
    function.entryHeads.push_back(static_cast<unsigned>(*head));
  }
  // All heads come first and then all slots, so the two vectors end up equally long and a head and
  // its slot share an index.
  for (uint64_t i = 0; i < *heads; ++i) {
    auto entrySlot = readName(reader);
    if (!entrySlot) return std::nullopt;
    function.entrySlots.push_back(std::move(*entrySlot));
  }
  return function;
}

std::optional<ManifestTiering> readTiering(EntryReader& reader) {
  ManifestTiering tiering;
  const auto before = reader.text(8, UINT64_MAX);
  if (!before || before->empty()) return std::nullopt;
  // A view into the body being decoded, so the caller must keep that body alive as long as the
  // tiering is used.
  tiering.before = *before;
  // The smallest function is two names of 5 bytes and a head count of 4, 14 bytes in all. A
  // tiering without functions is refused.
  const auto count = reader.count(2 * kSmallestName + 4);
  if (!count || *count == 0) return std::nullopt;
  for (uint64_t i = 0; i < *count; ++i) {
    auto function = readTieredFunction(reader);
    if (!function) return std::nullopt;
    tiering.functions.push_back(std::move(*function));
  }
  auto added = readSymbols(reader);
  if (!added) return std::nullopt;
  tiering.added = std::move(*added);
  return tiering;
}

}  // namespace

// Header: magic[8], version u32; chosen: count u32, names (u32 length,
// bytes); once present u8 and the part; the rest part; tiering present u8
// and: before (u64 length, bytes), function count u32, per function name,
// slot, head count u32, heads u32 each, entry slots; the added symbols.
// A part: identity (u32 length, bytes), symbol count u32, per symbol name,
// flags u8, target flags u8. Nothing follows.
std::string encodePartManifest(const PartManifest& manifest) {
  std::string body(kMagic, sizeof kMagic);
  appendLittle(body, kPartManifestFormatVersion, 4);
  // Nothing is checked while writing: an empty list of chosen names or an empty name is encoded as
  // it is, but the decoder then refuses the manifest.
  appendLittle(body, manifest.chosen.size(), 4);
  for (const std::string& name : manifest.chosen) appendText(body, name, 4);
  appendLittle(body, manifest.once ? 1 : 0, 1);
  if (manifest.once) putPart(body, *manifest.once);
  putPart(body, manifest.rest);
  appendLittle(body, manifest.tiering ? 1 : 0, 1);
  if (manifest.tiering) {
    const ManifestTiering& tiering = *manifest.tiering;
    appendText(body, tiering.before, 8);
    appendLittle(body, tiering.functions.size(), 4);
    for (const TieredFunction& function : tiering.functions) {
      appendText(body, function.name, 4);
      appendText(body, function.slot, 4);
      // Only the number of heads is stored and the reader expects as many slots, so both vectors
      // must have the same length or the fields after them are misread.
      appendLittle(body, function.entryHeads.size(), 4);
      for (unsigned head : function.entryHeads) appendLittle(body, head, 4);
      for (const std::string& slot : function.entrySlots) appendText(body, slot, 4);
    }
    putSymbols(body, tiering.added);
  }
  return body;
}

std::optional<PartManifest> decodePartManifest(std::string_view body) {
  if (body.size() < sizeof kMagic || std::memcmp(body.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  EntryReader reader(body.substr(sizeof kMagic));
  // A read that runs out of bytes gives nullopt, which also differs from the version, so one
  // comparison covers both cases.
  if (reader.little(4) != std::optional<uint64_t>(kPartManifestFormatVersion)) return std::nullopt;
  PartManifest manifest;
  const auto chosen = reader.count(kSmallestName);
  if (!chosen || *chosen == 0) return std::nullopt;
  for (uint64_t i = 0; i < *chosen; ++i) {
    auto name = readName(reader);
    if (!name) return std::nullopt;
    manifest.chosen.push_back(std::move(*name));
  }
  const auto hasOnce = readFlag(reader);
  if (!hasOnce) return std::nullopt;
  if (*hasOnce) {
    manifest.once = readPart(reader);
    // The flag promised a part, so an empty optional here means damage and not absence.
    if (!manifest.once) return std::nullopt;
  }
  auto rest = readPart(reader);
  if (!rest) return std::nullopt;
  manifest.rest = std::move(*rest);
  const auto hasTiering = readFlag(reader);
  if (!hasTiering) return std::nullopt;
  if (*hasTiering) {
    manifest.tiering = readTiering(reader);
    if (!manifest.tiering) return std::nullopt;
  }
  // Left-over bytes mean the body is not what the encoder writes.
  if (!reader.atEnd()) return std::nullopt;
  return manifest;
}

CodeCacheKey partManifestKey(std::string_view identity, std::string_view tierText, bool variablesPlaced,
                             std::vector<std::string_view> requested, std::vector<std::string_view> pending) {
  // Every field is preceded by its length, so no two inputs hash alike.
  llvm::BLAKE3 hash;
  // The length keeps neighbouring fields apart: "ab", "c" and "a", "bc" join to the same text but
  // hash with lengths 2, 1 and 1, 2.
  const auto field = [&hash](std::string_view bytes) {
    const uint64_t length = bytes.size();
    hash.update(llvm::ArrayRef<uint8_t>(reinterpret_cast<const uint8_t*>(&length), sizeof length));
    hash.update(llvm::StringRef(bytes.data(), bytes.size()));
  };
  field("part manifest");
  // With the version in the key, a manifest of another format version is not even looked up.
  field(std::to_string(kPartManifestFormatVersion));
  field(identity);
  field(tierText);
  field(variablesPlaced ? "placed" : "unplaced");
  // The lists are this function's own copies, so sorting them leaves the caller's order alone and
  // makes the key independent of it. The count before each list marks where it ends: requested a,
  // b with nothing pending gives 2, a, b, 0, while requested a with pending b gives 1, a, 1, b.
  for (std::vector<std::string_view>* names : {&requested, &pending}) {
    std::sort(names->begin(), names->end());
    field(std::to_string(names->size()));
    for (std::string_view name : *names) field(name);
  }
  return hash.final<32>();
}

}  // namespace quarix
