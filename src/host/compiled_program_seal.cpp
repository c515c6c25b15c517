#include "host/compiled_program_seal.h"

#include <array>
#include <cstring>

#include "compiler/types/sha256_digest.h"

namespace quarix {
namespace {

constexpr char kSealMark[8] = {'Q', 'X', 'S', 'E', 'A', 'L', '0', '1'};

std::array<uint8_t, 32> digestOf(const uint8_t* bytes, size_t size) {
  return sha256(bytes, size);
}

}  // namespace

std::string sealCompiledProgram(std::string_view bitcode) {
  const auto digest = digestOf(reinterpret_cast<const uint8_t*>(bitcode.data()), bitcode.size());
  std::string sealed(bitcode);
  sealed.append(kSealMark, sizeof kSealMark);
  sealed.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  return sealed;
}

std::optional<size_t> sealedBitcodeLength(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < kCompiledProgramSealSize) return std::nullopt;
  const size_t length = size - kCompiledProgramSealSize;
  const uint8_t* trailer = bytes + length;
  if (std::memcmp(trailer, kSealMark, sizeof kSealMark) != 0) return std::nullopt;
  const auto digest = digestOf(bytes, length);
  if (std::memcmp(trailer + sizeof kSealMark, digest.data(), digest.size()) != 0) return std::nullopt;
  return length;
}

}  // namespace quarix
