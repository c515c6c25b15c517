#pragma once
// One-shot compression of a whole heap buffer in place. Each function takes a
// buffer from the tracked allocator (memory.h) and its length; on success it
// frees that buffer, hands back a new tracked buffer with the new length,
// stores a 0 byte right after the data (so text can be read as a C string)
// and returns 0. On failure it returns -1 and leaves buffer and length as
// they were.

#include <cstddef>
#include <cstdint>

namespace quarix {

// zlib at the default level; fails when compression gains less than 2 bytes.
int zipCompress(uint8_t*& buffer, size_t& length);
// Fails on a bad stream and when the result would exceed 1024 + 32 x length.
int zipUncompress(uint8_t*& buffer, size_t& length);

// bzip2 with the given block size (1 to 9); fails when compression gains
// less than 2 bytes.
int bzipCompress(uint8_t*& buffer, size_t& length, int blockSize = 9);
// Room for expectedSize + 1 bytes, or for 64 x length when expectedSize is 0,
// never more than 1 GiB.
// Fails on a bad stream, a result larger than that room, and a room beyond
// what bzip2 can fill in one call (4 GiB).
int bzipDecompress(uint8_t*& buffer, size_t& length, size_t expectedSize = 0);

// The output room of zipUncompress for an input length: 1024 + 32 x length.
// False when that does not fit in a size_t.
bool zipUncompressCapacity(size_t inputLength, size_t& capacity);

}  // namespace quarix
