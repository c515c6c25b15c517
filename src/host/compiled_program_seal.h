#pragma once
// The file --compile writes: the program's bitcode inside LLVM's bitcode
// wrapper, whose header gives the offset and size of the bitcode stream so
// that LLVM's own readers stop at its end, followed by an 8-byte mark and
// the SHA-256 of everything before the mark. The loader refuses a file whose
// digest does not match before LLVM's bitcode reader sees it: that reader
// trusts its input and can crash on malformed records.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarix {

// The wrapper header: magic, version, offset, size and CPU type (uint32 each).
inline constexpr size_t kCompiledProgramHeaderSize = 20;
// The trailer after the bitcode: the mark and the digest.
inline constexpr size_t kCompiledProgramSealSize = 8 + 32;

// The bitcode wrapped and sealed.
std::string sealCompiledProgram(std::string_view bitcode);

// True when the bytes begin as a compiled program does: with the magic of
// the bitcode wrapper or of bare bitcode (which the loader then refuses).
bool looksLikeCompiledProgram(const uint8_t* bytes, size_t size);

// The bitcode inside a sealed file whose header and digest are intact;
// nothing when either is missing or wrong.
std::optional<std::string_view> sealedBitcode(const uint8_t* bytes, size_t size);

}  // namespace quarix
