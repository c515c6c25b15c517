/*
 * Swaps a heap buffer for its compressed or decompressed form, using zlib or libbzip2. The four
 * conversions share one path: work out a capacity, get the output from allocateOutput, run the
 * library's one-shot call, then either free the output and return -1 or pass it to handOver. The
 * input is freed only in handOver, so a failed call leaves the caller's buffer and length
 * untouched.
 */
#include "support/buffer_compression.h"

#include <climits>
#include <cstdint>

#include <bzlib.h>
#include <zlib.h>

#include "support/log.h"
#include "support/memory.h"

namespace quarix {
namespace {

constexpr const char* kZipSource = "support\\zip";
constexpr const char* kBzipSource = "support\\bzip";
constexpr size_t kBzipMaxOutput = size_t{1} << 30;

// Swaps the caller's buffer for the result and terminates it.
void handOver(uint8_t*& buffer, size_t& length, uint8_t* result, size_t resultLength, const char* source) {
  trackedFree(buffer, source);
  // In bounds even when the output is full, because allocateOutput adds one byte to the capacity
  // the library is told about.
  result[resultLength] = 0;
  buffer = result;
  length = resultLength;
}

// Allocates room for capacity bytes and the terminating 0.
uint8_t* allocateOutput(size_t capacity, const char* caller, const char* source) {
  // The + 1 below would wrap SIZE_MAX to 0 and request an empty block.
  if (capacity == SIZE_MAX) {
    logPrintf(kLogWarning, "%s: output of %zu bytes is too large", caller, capacity);
    return nullptr;
  }
  auto* output = static_cast<uint8_t*>(trackedMalloc(capacity + 1, source));
  if (!output) logPrintf(kLogWarning, "%s: cannot allocate %zu bytes", caller, capacity + 1);
  return output;
}

bool fitsInUnsigned(size_t value) { return value <= UINT_MAX; }

}  // namespace

bool zipUncompressCapacity(size_t inputLength, size_t& capacity) {
  // Tests by division, since the sum on the next line could itself wrap before a comparison saw
  // it.
  if (inputLength > (SIZE_MAX - 1024) / 32) return false;
  capacity = 1024 + 32 * inputLength;
  return true;
}

int zipCompress(uint8_t*& buffer, size_t& length) {
  if (!buffer) return -1;
  auto bound = static_cast<size_t>(double(length) * 1.001 + 13);
  // Takes the larger estimate, so the room is never below the worst case zlib states for this
  // length.
  if (bound < compressBound(length)) bound = compressBound(length);
  uint8_t* output = allocateOutput(bound, "zipCompress", kZipSource);
  if (!output) return -1;

  uLongf compressedLength = bound;
  int status = compress2(output, &compressedLength, buffer, length, Z_DEFAULT_COMPRESSION);
  // A 100-byte input must shrink to 98 or less: 99 + 1 >= 100 is refused. Empty input is therefore
  // refused too.
  if (status != Z_OK || compressedLength + 1 >= length) {
    trackedFree(output, kZipSource);
    return -1;
  }
  handOver(buffer, length, output, compressedLength, kZipSource);
  return 0;
}

int zipUncompress(uint8_t*& buffer, size_t& length) {
  if (!buffer) return -1;
  size_t capacity = 0;
  if (!zipUncompressCapacity(length, capacity)) {
    logPrintf(kLogWarning, "zipUncompress: input of %zu bytes is too large", length);
    return -1;
  }
  uint8_t* output = allocateOutput(capacity, "zipUncompress", kZipSource);
  if (!output) return -1;

  // In and out: the room on entry, the number of bytes decoded on return.
  uLongf decodedLength = capacity;
  int status = uncompress(output, &decodedLength, buffer, length);
  if (status != Z_OK) {
    trackedFree(output, kZipSource);
    return -1;
  }
  handOver(buffer, length, output, decodedLength, kZipSource);
  return 0;
}

int bzipCompress(uint8_t*& buffer, size_t& length, int blockSize) {
  if (!buffer || blockSize < 1 || blockSize > 9) return -1;
  auto bound = static_cast<size_t>(double(length) * 1.01 + 600);
  // libbzip2 takes unsigned lengths, so the casts below would cut off larger values. The bound
  // needs its own test because it can overflow when the length still fits.
  if (!fitsInUnsigned(length) || !fitsInUnsigned(bound)) {
    logPrintf(kLogWarning, "bzipCompress: input of %zu bytes is too large", length);
    return -1;
  }
  uint8_t* output = allocateOutput(bound, "bzipCompress", kBzipSource);
  if (!output) return -1;

  auto compressedLength = static_cast<unsigned>(bound);
  int status = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(output), &compressedLength,
                                        reinterpret_cast<char*>(buffer), static_cast<unsigned>(length), blockSize, 0, 0);
  if (status != BZ_OK || size_t(compressedLength) + 1 >= length) {
    trackedFree(output, kBzipSource);
    return -1;
  }
  handOver(buffer, length, output, compressedLength, kBzipSource);
  return 0;
}

int bzipDecompress(uint8_t*& buffer, size_t& length, size_t expectedSize) {
  if (!buffer) return -1;
  // One byte beyond the expected size; without one, 64 x the input but
  // never more than one call can produce.
  // The room comes from the data (a stated size or 64 x its length): a
  // bomb must not decide how much memory is taken.
  size_t capacity = length > kBzipMaxOutput / 64 ? kBzipMaxOutput : 64 * length;
  // With an expected size of 100 the room is 101, so a 101-byte result still succeeds and its
  // length shows the mismatch. SIZE_MAX stays as it is instead of wrapping to 0, and the next
  // check rejects it.
  if (expectedSize != 0) capacity = expectedSize < SIZE_MAX ? expectedSize + 1 : SIZE_MAX;
  if (!fitsInUnsigned(length) || !fitsInUnsigned(capacity) || capacity > kBzipMaxOutput + 1) {
    logPrintf(kLogWarning, "bzipDecompress: %zu bytes into %zu bytes is too large", length, capacity);
    return -1;
  }
  uint8_t* output = allocateOutput(capacity, "bzipDecompress", kBzipSource);
  if (!output) return -1;

  auto decodedLength = static_cast<unsigned>(capacity);
  int status = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(output), &decodedLength,
                                          reinterpret_cast<char*>(buffer), static_cast<unsigned>(length), 0, 0);
  // Covers a full output as well as a bad stream, so a partial result is never handed over.
  if (status != BZ_OK) {
    trackedFree(output, kBzipSource);
    return -1;
  }
  handOver(buffer, length, output, decodedLength, kBzipSource);
  return 0;
}

}  // namespace quarix
