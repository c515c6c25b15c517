#pragma once
// A fast 64-bit fingerprint of a byte range, to tell whether data changed
// since it was last seen (not for anything an adversary chooses).

#include <cstddef>
#include <cstdint>

namespace quarix {

uint64_t contentDigest(const void* data, size_t size, uint64_t seed = 0);

}  // namespace quarix
