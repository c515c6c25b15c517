#pragma once
// A compiled program carries a digest of its bitcode at its end, so that a
// damaged or altered file is refused before LLVM's bitcode reader sees it:
// that reader trusts its input and can crash on malformed records.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarix {

// The trailer's size: an 8-byte mark followed by the SHA-256 of the bitcode.
inline constexpr size_t kCompiledProgramSealSize = 8 + 32;

// The bitcode with its trailer appended.
std::string sealCompiledProgram(std::string_view bitcode);

// The length of the bitcode before the trailer when the bytes end in a
// trailer whose digest matches; nothing when the trailer is missing or wrong.
std::optional<size_t> sealedBitcodeLength(const uint8_t* bytes, size_t size);

}  // namespace quarix
