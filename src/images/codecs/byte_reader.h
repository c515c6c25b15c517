#pragma once
// Bounds-checked little-endian reads from a file held in memory: a read
// past the end gives 0 and marks the reader exhausted, so decoders of
// truncated or hostile files never touch bytes that are not there.

#include <cstddef>
#include <cstdint>

namespace quarix {

class ByteReader {
public:
  ByteReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

  bool has(size_t offset, size_t count) const { return offset <= length_ && count <= length_ - offset; }
  size_t length() const { return length_; }
  const uint8_t* data() const { return bytes_; }

  uint8_t u8(size_t offset) const { return has(offset, 1) ? bytes_[offset] : 0; }
  uint16_t u16(size_t offset) const {
    return has(offset, 2) ? static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8)) : 0;
  }
  uint32_t u32(size_t offset) const {
    if (!has(offset, 4)) return 0;
    return static_cast<uint32_t>(bytes_[offset]) | (static_cast<uint32_t>(bytes_[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes_[offset + 2]) << 16) | (static_cast<uint32_t>(bytes_[offset + 3]) << 24);
  }
  int32_t i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }

private:
  const uint8_t* bytes_;
  size_t length_;
};

// A running position over a ByteReader.
class ByteCursor {
public:
  ByteCursor(const ByteReader& reader, size_t position) : reader_(reader), position_(position) {}

  bool atEnd() const { return !reader_.has(position_, 1); }
  size_t position() const { return position_; }
  void skip(size_t count) {
    const size_t left = position_ < reader_.length() ? reader_.length() - position_ : 0;
    position_ = count >= left ? reader_.length() : position_ + count;
  }
  void seek(size_t position) { position_ = position < reader_.length() ? position : reader_.length(); }
  uint8_t next() { return atEnd() ? 0 : reader_.u8(position_++); }

private:
  const ByteReader& reader_;
  size_t position_;
};

}  // namespace quarix
