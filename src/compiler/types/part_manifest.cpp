/*
 * Turns a part manifest into a flat byte string and back, and derives the cache key of a manifest.
 * The encoder appends fields to one growing string; the decoder walks the same fields in the same
 * order through a bounds-checked cursor, so a change to one side needs the same change to the
 * other and a new format version. The first failed read makes the whole decode return nullopt, and
 * no partly filled manifest gets out. The key is hashed from the inputs of a request, not from the
 * encoded bytes.
 */
#include "compiler/types/part_manifest.h"

#include <algorithm>
#include <cstring>

#include <llvm/Support/BLAKE3.h>

namespace quarix {
namespace {

// Eight bytes with no terminating NUL, so uses must pass `sizeof kMagic`. A copy that converts
// line ends alters the closing "\r\n" and the body is then refused.
constexpr char kMagic[8] = {'Q', 'X', 'P', 'A', 'R', 'T', '\r', '\n'};
// Bounds a damaged count or length can never get past: a name, a slot
// list, an identity (every name of a part joined) and the tier bitcode are
// each far below them in any program the engine compiles.
constexpr uint64_t kLongestName = 1u << 16;
constexpr uint64_t kMostHeads = 1u << 16;

// Writes the lowest byte first whatever the host's byte order: 0x0102 in 4 bytes becomes 02 01 00
// 00. Bits above `bytes` are dropped, so the value must fit the width.
void putLittle(std::string& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

void putText(std::string& out, std::string_view text, size_t lengthBytes) {
  putLittle(out, text.size(), lengthBytes);
  out += text;
}

void putSymbols(std::string& out, const std::vector<ManifestSymbol>& symbols) {
  putLittle(out, symbols.size(), 4);
  for (const ManifestSymbol& symbol : symbols) {
    putText(out, symbol.name, 4);
    putLittle(out, symbol.flags, 1);
    putLittle(out, symbol.targetFlags, 1);
  }
}

void putPart(std::string& out, const ManifestPart& part) {
  putText(out, part.identity, 4);
  putSymbols(out, part.symbols);
}

// Reads the body front to back; every read fails once the bytes run out.
class Reader {
public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  // `bytes` is at most 8, as a larger shift would be undefined. A failed read consumes nothing.
  std::optional<uint64_t> little(size_t bytes) {
    if (rest_.size() < bytes) return std::nullopt;
    uint64_t value = 0;
    // The cast to uint8_t comes first because a signed char of 0x80 or more would otherwise spread
    // ones over the higher bytes.
    for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(rest_[i])) << (8 * i);
    rest_.remove_prefix(bytes);
    return value;
  }

  // Only 0 and 1 are accepted, so a flag has a single encoding for each value.
  std::optional<bool> flag() {
    const auto value = little(1);
    if (!value || *value > 1) return std::nullopt;
    return *value == 1;
  }

  // A count of items each at least `smallest` bytes long.
  std::optional<uint64_t> count(size_t smallest) {
    const auto value = little(4);
    // Dividing what is left avoids the overflow a multiplication could have, and keeps later
    // reserves in proportion to the body. With 20 bytes left and 7 per item, 20 / 7 = 2, so a
    // count of 3 is refused.
    if (!value || *value > rest_.size() / smallest) return std::nullopt;
    return value;
  }

  // The view returned points into the body being decoded, so callers copy what they keep. The
  // length is compared as 64 bits before it is narrowed to size_t. After a refused length its
  // prefix is already consumed, so the reader can't be used to try again.
  std::optional<std::string_view> text(size_t lengthBytes, uint64_t longest) {
    const auto length = little(lengthBytes);
    if (!length || *length > longest || *length > rest_.size()) return std::nullopt;
    const std::string_view taken = rest_.substr(0, static_cast<size_t>(*length));
    rest_.remove_prefix(static_cast<size_t>(*length));
    return taken;
  }

  // A symbol name: not empty, no NUL.
  std::optional<std::string> name() {
    const auto taken = text(4, kLongestName);
    if (!taken || taken->empty() || taken->find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(*taken);
  }

  bool atEnd() const { return rest_.empty(); }

private:
  std::string_view rest_;
};

// A 4-byte length and at least one character, since name() refuses an empty text. These minimums
// must never exceed the real smallest encoding, or count() would refuse valid bodies.
constexpr size_t kSmallestName = 4 + 1;
constexpr size_t kSmallestSymbol = kSmallestName + 2;

std::optional<std::vector<ManifestSymbol>> readSymbols(Reader& reader) {
  const auto count = reader.count(kSmallestSymbol);
  if (!count) return std::nullopt;
  std::vector<ManifestSymbol> symbols;
  symbols.reserve(static_cast<size_t>(*count));
  for (uint64_t i = 0; i < *count; ++i) {
    auto name = reader.name();
    const auto flags = reader.little(1);
    const auto targetFlags = reader.little(1);
    if (!name || !flags || !targetFlags) return std::nullopt;
    symbols.push_back({std::move(*name), static_cast<uint8_t>(*flags), static_cast<uint8_t>(*targetFlags)});
  }
  return symbols;
}

std::optional<ManifestPart> readPart(Reader& reader) {
  const auto identity = reader.text(4, UINT32_MAX);
  if (!identity || identity->empty()) return std::nullopt;
  auto symbols = readSymbols(reader);
  if (!symbols) return std::nullopt;
  return ManifestPart{std::string(*identity), std::move(*symbols)};
}

std::optional<TieredFunction> readTieredFunction(Reader& reader) {
  TieredFunction function;
  auto name = reader.name();
  auto slot = reader.name();
  // Each head takes 4 bytes here and one entry slot name further on, hence the sum of 9 bytes.
  const auto heads = reader.count(4 + kSmallestName);
  if (!name || !slot || !heads || *heads > kMostHeads) return std::nullopt;
  function.name = std::move(*name);
  function.slot = std::move(*slot);
  for (uint64_t i = 0; i < *heads; ++i) {
    const auto head = reader.little(4);
    if (!head) return std::nullopt;
    function.entryHeads.push_back(static_cast<unsigned>(*head));
  }
  // All heads come first, then all slots under the same count, so entry i of one list belongs to
  // entry i of the other.
  for (uint64_t i = 0; i < *heads; ++i) {
    auto entrySlot = reader.name();
    if (!entrySlot) return std::nullopt;
    function.entrySlots.push_back(std::move(*entrySlot));
  }
  return function;
}

std::optional<ManifestTiering> readTiering(Reader& reader) {
  ManifestTiering tiering;
  const auto before = reader.text(8, UINT64_MAX);
  if (!before || before->empty()) return std::nullopt;
  tiering.before = std::string(*before);
  // The smallest function is two names and a head count with no heads: 2 * 5 + 4 = 14 bytes.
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
  putLittle(body, kPartManifestFormatVersion, 4);
  putLittle(body, manifest.chosen.size(), 4);
  for (const std::string& name : manifest.chosen) putText(body, name, 4);
  putLittle(body, manifest.once ? 1 : 0, 1);
  if (manifest.once) putPart(body, *manifest.once);
  putPart(body, manifest.rest);
  putLittle(body, manifest.tiering ? 1 : 0, 1);
  if (manifest.tiering) {
    const ManifestTiering& tiering = *manifest.tiering;
    putText(body, tiering.before, 8);
    putLittle(body, tiering.functions.size(), 4);
    for (const TieredFunction& function : tiering.functions) {
      putText(body, function.name, 4);
      putText(body, function.slot, 4);
      // Only this count is written for both lists, so entrySlots must be as long as entryHeads for
      // the body to decode.
      putLittle(body, function.entryHeads.size(), 4);
      for (unsigned head : function.entryHeads) putLittle(body, head, 4);
      for (const std::string& slot : function.entrySlots) putText(body, slot, 4);
    }
    putSymbols(body, tiering.added);
  }
  return body;
}

std::optional<PartManifest> decodePartManifest(std::string_view body) {
  if (body.size() < sizeof kMagic || std::memcmp(body.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  Reader reader(body.substr(sizeof kMagic));
  // An empty optional also differs from the expected version, so a body cut short here is refused
  // by the same test.
  if (reader.little(4) != std::optional<uint64_t>(kPartManifestFormatVersion)) return std::nullopt;
  PartManifest manifest;
  const auto chosen = reader.count(kSmallestName);
  // A manifest must have at least one chosen name to be read back; the encoder doesn't check this.
  if (!chosen || *chosen == 0) return std::nullopt;
  for (uint64_t i = 0; i < *chosen; ++i) {
    auto name = reader.name();
    if (!name) return std::nullopt;
    manifest.chosen.push_back(std::move(*name));
  }
  const auto hasOnce = reader.flag();
  if (!hasOnce) return std::nullopt;
  if (*hasOnce) {
    manifest.once = readPart(reader);
    if (!manifest.once) return std::nullopt;
  }
  auto rest = readPart(reader);
  if (!rest) return std::nullopt;
  manifest.rest = std::move(*rest);
  const auto hasTiering = reader.flag();
  if (!hasTiering) return std::nullopt;
  if (*hasTiering) {
    manifest.tiering = readTiering(reader);
    if (!manifest.tiering) return std::nullopt;
  }
  // Trailing bytes make the body invalid, even when every field before them was read.
  if (!reader.atEnd()) return std::nullopt;
  return manifest;
}

// The name lists are taken by value because they are sorted here: the caller's order doesn't
// affect the key, but a repeated name does.
CodeCacheKey partManifestKey(std::string_view identity, std::string_view tierText, bool variablesPlaced,
                             std::vector<std::string_view> requested, std::vector<std::string_view> pending) {
  // Every field is preceded by its length, so no two inputs hash alike.
  llvm::BLAKE3 hash;
  const auto field = [&hash](std::string_view bytes) {
    // The fixed 64-bit width keeps the prefix independent of size_t; it is hashed in the host's
    // byte order.
    const uint64_t length = bytes.size();
    hash.update(llvm::ArrayRef<uint8_t>(reinterpret_cast<const uint8_t*>(&length), sizeof length));
    hash.update(llvm::StringRef(bytes.data(), bytes.size()));
  };
  field("part manifest");
  // A new format version changes every key, so manifests stored under the old one are no longer
  // looked up.
  field(std::to_string(kPartManifestFormatVersion));
  field(identity);
  field(tierText);
  field(variablesPlaced ? "placed" : "unplaced");
  for (std::vector<std::string_view>* names : {&requested, &pending}) {
    std::sort(names->begin(), names->end());
    // The size marks where one list ends: {a, b} with {} hashes 2, a, b, 0, while {a} with {b}
    // hashes 1, a, 1, b.
    field(std::to_string(names->size()));
    for (std::string_view name : *names) field(name);
  }
  return hash.final<32>();
}

}  // namespace quarix
