#pragma once
// The APT1 reader's input: big-endian header fields and one MSB-first bit
// stream. Running out of input is an AptStreamError, except that a
// multi-bit read or a code peek may look up to two zero bytes past the end
// (the last code of a stream is often shorter than the peek).

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quarix::apt {

// Thrown for truncated and malformed streams; the text is what is logged.
class AptStreamError {
public:
  explicit AptStreamError(const char* text) : text_(text) {}
  const char* text() const { return text_; }

private:
  const char* text_;
};

inline constexpr char kReadPastEof[] = "Read past EOF";
inline constexpr char kReadBeforeBof[] = "Read before BOF";

class AptBitReader {
public:
  AptBitReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

  // Byte-aligned header fields (the bit buffer is empty between plane sets).
  uint8_t readByte();
  uint32_t readBigEndian32();

  uint32_t readBit() {
    if (count_ == 0) {
      buffer_ = takeByte();
      count_ = 8;
    }
    --count_;
    return static_cast<uint32_t>(buffer_ >> count_) & 1u;
  }
  // Up to 15 bits.
  uint32_t readBits(int32_t count) {
    const uint32_t value = peek(count);
    count_ -= count;
    return value;
  }
  uint32_t peek(int32_t count) {
    if (count_ < count) refill(count);
    return static_cast<uint32_t>(buffer_ >> (count_ - count)) & ((1u << count) - 1u);
  }
  void consume(int32_t count) { count_ -= count; }

  // Steps back over the whole bytes still buffered, so that the next plane
  // set starts at the byte after the last one used.
  void realign();

private:
  uint8_t takeByte() {
    if (position_ >= length_) throw AptStreamError(kReadPastEof);
    return bytes_[position_++];
  }
  // Fills the buffer with whole bytes, eight at a time while that many
  // remain, byte by byte near the end (where the zero bytes come in).
  void refill(int32_t count) {
    if (position_ <= length_ && length_ - position_ >= 8) {
      const int32_t bytes = (63 - count_) >> 3;
      const uint64_t next = loadBigEndian64(bytes_ + position_);
      buffer_ = (buffer_ << (8 * bytes)) | (next >> (64 - 8 * bytes));
      position_ += static_cast<size_t>(bytes);
      count_ += 8 * bytes;
      return;
    }
    while (count_ < count) appendByte();
  }
  static uint64_t loadBigEndian64(const uint8_t* bytes) {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return __builtin_bswap64(value);
  }
  void appendByte();

  const uint8_t* bytes_;
  size_t length_;
  size_t position_ = 0;  // may pass length_ by the zero bytes appended
  uint64_t buffer_ = 0;
  int32_t count_ = 0;
};

}  // namespace quarix::apt
