/*
 * Packs object files into one body, wraps a body in a header that lets a reader check it, and
 * undoes both steps. A part's objects pass through encodeCodeCacheObjects and then
 * encodeCodeCacheEntry; reading goes the other way round. The decoders copy no content but return
 * views into the bytes they were given, so the caller must keep those bytes alive. A failed check
 * gives nullopt, never a partial result.
 */
#include "compiler/cache/code_cache_entry.h"

#include <cstring>

#include <llvm/ADT/StringRef.h>
#include <llvm/Support/BLAKE3.h>

namespace quarix {
namespace {

constexpr char kMagic[8] = {'Q', 'X', 'C', 'O', 'D', 'E', '\r', '\n'};

// Header layout, little-endian: magic[8], version u32, reserved u32 (zero),
// body length u64, key[32], body digest[32].
constexpr size_t kVersionAt = 8;
constexpr size_t kReservedAt = 12;
constexpr size_t kLengthAt = 16;
constexpr size_t kKeyAt = 24;
constexpr size_t kDigestAt = 56;
// The digest is the last field, so 56 + 32 = 88 ties the offsets to the public header size.
static_assert(kDigestAt + 32 == kCodeCacheHeaderSize);

// Writes in place, so out must already reach at + bytes. Shifting makes the result independent of
// the host's byte order: 0x0102 in two bytes is 02 01.
void putLittle(std::string& out, size_t at, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

uint64_t getLittle(std::string_view in, size_t at, size_t bytes) {
  uint64_t value = 0;
  // The cast to uint8_t comes first because char may be signed: 0xff would otherwise widen to all
  // ones and overwrite the higher bytes.
  for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return value;
}

// BLAKE3: as strong as SHA-256 and, on this code, three to four times
// faster; a warm start checks every entry it reads (megabytes of code).
std::array<uint8_t, 32> digestOf(std::string_view bytes) {
  llvm::BLAKE3 hash;
  hash.update(llvm::StringRef(bytes.data(), bytes.size()));
  return hash.final<32>();
}

}  // namespace

std::string encodeCodeCacheEntry(const CodeCacheKey& key, std::string_view body) {
  std::string entry(kCodeCacheHeaderSize, '\0');
  std::memcpy(entry.data(), kMagic, sizeof kMagic);
  putLittle(entry, kVersionAt, kCodeCacheFormatVersion, 4);
  putLittle(entry, kReservedAt, 0, 4);
  putLittle(entry, kLengthAt, body.size(), 8);
  std::memcpy(entry.data() + kKeyAt, key.data(), key.size());
  const auto digest = digestOf(body);
  std::memcpy(entry.data() + kDigestAt, digest.data(), digest.size());
  entry.append(body);
  return entry;
}

std::optional<std::string_view> decodeCodeCacheEntry(std::string_view bytes, const CodeCacheKey& key) {
  // Must come first: the checks below read at fixed offsets inside the header, and the length
  // check subtracts its size.
  if (bytes.size() < kCodeCacheHeaderSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  if (getLittle(bytes, kVersionAt, 4) != kCodeCacheFormatVersion) return std::nullopt;
  if (getLittle(bytes, kReservedAt, 4) != 0) return std::nullopt;
  // The length must match exactly: a file of 100 bytes has to state 12.
  if (getLittle(bytes, kLengthAt, 8) != bytes.size() - kCodeCacheHeaderSize) return std::nullopt;
  if (std::memcmp(bytes.data() + kKeyAt, key.data(), key.size()) != 0) return std::nullopt;
  const std::string_view body = bytes.substr(kCodeCacheHeaderSize);
  // Left until last because it reads the whole body, while the checks above cost almost nothing.
  const auto digest = digestOf(body);
  if (std::memcmp(bytes.data() + kDigestAt, digest.data(), digest.size()) != 0) return std::nullopt;
  return body;
}

std::string encodeCodeCacheObjects(const std::vector<std::string_view>& objects) {
  // Four bytes for the count and eight for each length: objects of 10 and 3 bytes make 4 + 18 + 11
  // = 33.
  size_t size = 4;
  for (std::string_view object : objects) size += 8 + object.size();
  std::string body(size, '\0');
  putLittle(body, 0, objects.size(), 4);
  size_t at = 4;
  for (std::string_view object : objects) {
    putLittle(body, at, object.size(), 8);
    std::memcpy(body.data() + at + 8, object.data(), object.size());
    at += 8 + object.size();
  }
  return body;
}

std::optional<std::vector<std::string_view>> decodeCodeCacheObjects(std::string_view body) {
  if (body.size() < 4) return std::nullopt;
  const uint64_t count = getLittle(body, 0, 4);
  if (count == 0 || count > kMostCodeCacheObjects) return std::nullopt;
  std::vector<std::string_view> objects;
  size_t at = 4;
  for (uint64_t i = 0; i < count; ++i) {
    // at never passes the end of the body, so this subtraction cannot wrap.
    if (body.size() - at < 8) return std::nullopt;
    const uint64_t length = getLittle(body, at, 8);
    at += 8;
    // Compared with what is left instead of adding length to at, since a huge length could wrap
    // the sum.
    if (length == 0 || length > body.size() - at) return std::nullopt;
    objects.push_back(body.substr(at, length));
    at += length;
  }
  if (at != body.size()) return std::nullopt;
  return objects;
}

std::string codeCacheKeyText(const CodeCacheKey& key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(key.size() * 2);
  for (uint8_t byte : key) {
    // The high half goes first, so 0x4f becomes "4f", the order in which keyFromText reads it
    // back.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

}  // namespace quarix
