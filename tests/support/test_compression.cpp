/*
 * Exercises the zlib and bzip2 functions that compress or decode a buffer in place, through
 * references to its pointer and length. Success returns 0 and leaves the new data and length in
 * the caller's variables; failure returns -1 and must leave pointer, length and bytes as they
 * were. The table of codecs puts both formats through the same round-trip and failure tests, and
 * the later tests pin down the output limits and block sizes of each.
 */
#include "support/buffer_compression.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/memory.h"
#include "support/random_bytes.h"

namespace quarix {
namespace {

// A tracked buffer as the functions take and give them.
struct TrackedBuffer {
  uint8_t* bytes = nullptr;
  size_t length = 0;

  explicit TrackedBuffer(const std::string& text) : length(text.size()) {
    // The spare byte means that even an empty text asks for an allocation of one byte, not zero.
    // It is left unset, so a terminator found after a successful call was written by the codec.
    bytes = static_cast<uint8_t*>(trackedMalloc(text.size() + 1, "tests\\compression"));
    std::memcpy(bytes, text.data(), text.size());
  }
  // Frees whatever the pointer holds by then, which may be a buffer that a codec put there. Codecs
  // must therefore hand back tracked memory.
  ~TrackedBuffer() { trackedFree(bytes, "tests\\compression"); }
  // A copy would free the same allocation twice.
  TrackedBuffer(const TrackedBuffer&) = delete;
  TrackedBuffer& operator=(const TrackedBuffer&) = delete;

  std::string text() const { return std::string(reinterpret_cast<const char*>(bytes), length); }
};

// Compresses well, but by far less than the 32x that zipUncompress allows.
std::string repetitiveText(size_t size) {
  std::string text;
  // Gives 0, 7919, 15838 and so on, wrapping at k = 13, where 102947 becomes 2944. For 100000
  // bytes k ends near 17000, so the product stays well within an int.
  for (int k = 0; text.size() < size; ++k) text += std::to_string(k * 7919 % 100003) + ' ';
  text.resize(size);
  return text;
}

// Random bytes have no repeats to exploit, so the format's own header and checksum make the output
// longer than the input.
std::string incompressibleBytes(size_t size) {
  std::string bytes(size, '\0');
  randomBytes(size, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

using Compress = std::function<int(uint8_t*&, size_t&)>;

struct Codec {
  const char* name;
  Compress compress;
  Compress decompress;
};

// The lambdas bind bzip2's third argument: block size 9 to compress, expected size 0 to decode.
// That 0 cannot mean a limit of no bytes, since the round trip decodes 100000 bytes with it.
const Codec kCodecs[] = {
    {"zlib", zipCompress, zipUncompress},
    {"bzip2", [](uint8_t*& b, size_t& n) { return bzipCompress(b, n, 9); },
     [](uint8_t*& b, size_t& n) { return bzipDecompress(b, n, 0); }},
};

TEST(BufferCompression, RoundTripRestoresTheBytesAndTerminates) {
  for (const Codec& codec : kCodecs) {
    for (size_t size : {100, 4096, 100000}) {
      std::string original = repetitiveText(size);
      TrackedBuffer buffer(original);
      ASSERT_EQ(codec.compress(buffer.bytes, buffer.length), 0) << codec.name << " " << size;
      EXPECT_LT(buffer.length, original.size());
      EXPECT_EQ(buffer.bytes[buffer.length], 0) << codec.name << ": compressed data is terminated";
      // Decoding starts from the pointer and length that compression has just stored in the
      // buffer, hence the ASSERT on the step before.
      ASSERT_EQ(codec.decompress(buffer.bytes, buffer.length), 0) << codec.name << " " << size;
      EXPECT_EQ(buffer.text(), original) << codec.name << " " << size;
      EXPECT_EQ(buffer.bytes[buffer.length], 0) << codec.name << ": decoded data is a C string";
    }
  }
}

TEST(BufferCompression, NothingGainedLeavesTheBufferAlone) {
  for (const Codec& codec : kCodecs) {
    for (const std::string& input : {incompressibleBytes(10), incompressibleBytes(1000), std::string("ab")}) {
      TrackedBuffer buffer(input);
      // Comparing the pointer as well as the text shows that the original allocation survived, not
      // merely an equal copy.
      uint8_t* before = buffer.bytes;
      EXPECT_EQ(codec.compress(buffer.bytes, buffer.length), -1) << codec.name << " " << input.size();
      EXPECT_EQ(buffer.bytes, before);
      EXPECT_EQ(buffer.text(), input);
    }
  }
}

TEST(BufferCompression, DamagedStreamsFailCleanly) {
  for (const Codec& codec : kCodecs) {
    std::string original = repetitiveText(5000);
    TrackedBuffer packed(original);
    ASSERT_EQ(codec.compress(packed.bytes, packed.length), 0);
    std::string stream = packed.text();

    std::string flipped = stream;
    // XOR with a nonzero value is certain to change the byte, while the length stays right, so the
    // damage can only be noticed by decoding.
    flipped[flipped.size() / 2] ^= 0x5a;
    struct Case {
      std::string input;
      const char* why;
    } cases[] = {
        {stream.substr(0, stream.size() / 2), "truncated"},
        {stream.substr(0, 3), "header only"},
        {flipped, "a byte changed in the middle"},
        {"not a compressed stream at all", "garbage"},
        {"", "empty"},
    };
    for (const Case& c : cases) {
      TrackedBuffer buffer(c.input);
      uint8_t* before = buffer.bytes;
      EXPECT_EQ(codec.decompress(buffer.bytes, buffer.length), -1) << codec.name << ": " << c.why;
      EXPECT_EQ(buffer.bytes, before) << codec.name << ": " << c.why;
      EXPECT_EQ(buffer.text(), c.input) << codec.name << ": " << c.why;
    }
  }
}

TEST(BufferCompression, ZipUncompressRefusesOutputBeyondItsBound) {
  // 1 MiB of zeros compresses to about 1 KiB, far below 1/32 of its size.
  std::string zeros(1 << 20, '\0');
  TrackedBuffer buffer(zeros);
  ASSERT_EQ(zipCompress(buffer.bytes, buffer.length), 0);
  size_t capacity = 0;
  ASSERT_TRUE(zipUncompressCapacity(buffer.length, capacity));
  // Confirms that the test reaches the limit: about 1 KiB of input allows roughly 1024 + 32 x 1024
  // bytes, some 33 KiB against the 1 MiB needed.
  ASSERT_LT(capacity, zeros.size());
  std::string stream = buffer.text();
  EXPECT_EQ(zipUncompress(buffer.bytes, buffer.length), -1);
  EXPECT_EQ(buffer.text(), stream) << "input untouched";
}

TEST(BufferCompression, ZipUncompressCapacityIsCheckedFor64Bits) {
  size_t capacity = 0;
  ASSERT_TRUE(zipUncompressCapacity(10, capacity));
  // The bound is 1024 plus 32 times the input length, here 32 x 10 = 320.
  EXPECT_EQ(capacity, 1024u + 320u);
  ASSERT_TRUE(zipUncompressCapacity(size_t(1) << 28, capacity));
  EXPECT_EQ(capacity, 1024 + (size_t(1) << 33)) << "no 32-bit wrap";
  EXPECT_FALSE(zipUncompressCapacity(SIZE_MAX / 16, capacity)) << "would overflow size_t";
}

TEST(BufferCompression, BzipExpectedSizeBoundsTheOutput) {
  std::string original = repetitiveText(3000);
  TrackedBuffer packed(original);
  ASSERT_EQ(bzipCompress(packed.bytes, packed.length, 9), 0);
  std::string stream = packed.text();

  struct Case {
    size_t expected;
    int result;
    const char* why;
  } cases[] = {
      {3000, 0, "exactly the expected size"},
      {2999, 0, "one byte over still fits the room of expected + 1"},
      {2998, -1, "two bytes over does not"},
      {size_t(1) << 40, -1, "a huge claimed size is refused, not allocated"},
      {SIZE_MAX, -1, "expected + 1 would overflow"},
  };
  for (const Case& c : cases) {
    TrackedBuffer buffer(stream);
    EXPECT_EQ(bzipDecompress(buffer.bytes, buffer.length, c.expected), c.result) << c.why;
    if (c.result == 0) {
      EXPECT_EQ(buffer.text(), original) << c.why;
      // With 2999 expected, the 3000 decoded bytes fill all the room of expected + 1, and the
      // terminator must still have a place after them.
      EXPECT_EQ(buffer.bytes[buffer.length], 0) << c.why;
    } else {
      EXPECT_EQ(buffer.text(), stream) << c.why;
    }
  }
}

TEST(BufferCompression, BzipRejectsBadBlockSizes) {
  // bzip2 takes block sizes 1 to 9. The text would compress well, so -1 here comes from the block
  // size and not from a lack of gain.
  for (int blockSize : {0, 10, -1}) {
    std::string original = repetitiveText(2000);
    TrackedBuffer buffer(original);
    EXPECT_EQ(bzipCompress(buffer.bytes, buffer.length, blockSize), -1) << blockSize;
    EXPECT_EQ(buffer.text(), original);
  }
}

}  // namespace
}  // namespace quarix
