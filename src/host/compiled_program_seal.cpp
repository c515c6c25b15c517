/*
 * Wraps bitcode for storage and unwraps it after checking. A sealed file is a 20-byte header, the
 * bitcode, an 8-byte mark and a 32-byte digest over header and bitcode. Reading tests size, magic,
 * header fields and mark first, and hashes the content only when those agree.
 */
#include "host/compiled_program_seal.h"

#include <cstring>

#include "compiler/cache/sha256_digest.h"

namespace quarix {
namespace {

constexpr uint8_t kWrapperMagic[4] = {0xDE, 0xC0, 0x17, 0x0B};
constexpr uint8_t kBitcodeMagic[4] = {'B', 'C', 0xC0, 0xDE};
constexpr char kSealMark[8] = {'Q', 'X', 'S', 'E', 'A', 'L', '0', '2'};
constexpr uint32_t kWrapperVersion = 0;

// Lowest byte first, whatever the machine's own order: 20 is written as 14 00 00 00 in hex. u32At
// reads the same order back.
void appendU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t u32At(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace

std::string sealCompiledProgram(std::string_view bitcode) {
  std::string sealed;
  sealed.reserve(kCompiledProgramHeaderSize + bitcode.size() + kCompiledProgramSealSize);
  sealed.append(reinterpret_cast<const char*>(kWrapperMagic), sizeof kWrapperMagic);
  appendU32(sealed, kWrapperVersion);
  appendU32(sealed, static_cast<uint32_t>(kCompiledProgramHeaderSize));
  appendU32(sealed, static_cast<uint32_t>(bitcode.size()));
  appendU32(sealed, 0);  // CPU type: not named, the module's triple says it
  sealed.append(bitcode);
  // Computed before the mark is appended, so it covers exactly the range that sealedBitcode hashes
  // again.
  const Sha256Digest digest = sha256(sealed.data(), sealed.size());
  sealed.append(kSealMark, sizeof kSealMark);
  sealed.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  return sealed;
}

bool looksLikeCompiledProgram(const uint8_t* bytes, size_t size) {
  return bytes != nullptr && size >= 4 &&
         (std::memcmp(bytes, kWrapperMagic, 4) == 0 || std::memcmp(bytes, kBitcodeMagic, 4) == 0);
}

std::optional<std::string_view> sealedBitcode(const uint8_t* bytes, size_t size) {
  // This test keeps the two subtractions below from wrapping. A 100-byte file leaves 60 bytes
  // before the trailer and 40 of bitcode; 60 bytes is the smallest size accepted, with empty
  // bitcode.
  if (bytes == nullptr || size < kCompiledProgramHeaderSize + kCompiledProgramSealSize) return std::nullopt;
  if (std::memcmp(bytes, kWrapperMagic, sizeof kWrapperMagic) != 0) return std::nullopt;
  const size_t sealedLength = size - kCompiledProgramSealSize;
  const size_t bitcodeLength = sealedLength - kCompiledProgramHeaderSize;
  if (u32At(bytes + 4) != kWrapperVersion || u32At(bytes + 8) != kCompiledProgramHeaderSize ||
      u32At(bytes + 12) != bitcodeLength) {
    return std::nullopt;
  }
  const uint8_t* trailer = bytes + sealedLength;
  if (std::memcmp(trailer, kSealMark, sizeof kSealMark) != 0) return std::nullopt;
  const Sha256Digest digest = sha256(bytes, sealedLength);
  if (std::memcmp(trailer + sizeof kSealMark, digest.data(), digest.size()) != 0) return std::nullopt;
  // The view points into the caller's bytes, which must outlive it.
  return std::string_view(reinterpret_cast<const char*>(bytes) + kCompiledProgramHeaderSize, bitcodeLength);
}

}  // namespace quarix
