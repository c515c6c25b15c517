#pragma once
// The SHA-256 message digest (FIPS 180-4) of a whole buffer. On processors
// with the SHA extensions the blocks are hashed by those instructions,
// three to four times faster than LLVM's rounds, which serve elsewhere: the
// code cache checks every entry it reads, megabytes on a large program's
// start. These rounds, not libcrypto's: every start digests (text
// constants, the stored program), so libcrypto would load at every start,
// and loading it costs more than its faster rounds save (bench/README.md,
// "Digests and GIF decoding").

#include <array>
#include <cstddef>
#include <cstdint>

namespace quarix {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(const void* bytes, size_t size);

}  // namespace quarix
