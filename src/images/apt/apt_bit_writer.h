#pragma once
// The APT1 writer's output: bits appended most significant first.

#include <cstdint>
#include <string>

namespace quarix::apt {

class AptBitWriter {
public:
  explicit AptBitWriter(std::string& out) : out_(out) {}

  void writeByte(uint8_t byte) { out_.push_back(static_cast<char>(byte)); }
  void writeBigEndian32(uint32_t value) {
    for (int32_t shift = 24; shift >= 0; shift -= 8) writeByte(static_cast<uint8_t>(value >> shift));
  }
  // Up to 24 bits.
  void writeBits(uint32_t value, int32_t count) {
    if (count == 0) return;
    accumulator_ = (accumulator_ << count) | (value & ((1u << count) - 1u));
    pending_ += count;
    while (pending_ >= 8) {
      pending_ -= 8;
      writeByte(static_cast<uint8_t>(accumulator_ >> pending_));
    }
  }
  void writeBit(uint32_t bit) { writeBits(bit, 1); }
  // Completes the last byte with zero bits.
  void flush() {
    if (pending_ > 0) writeBits(0, 8 - pending_);
    accumulator_ = 0;
  }

private:
  std::string& out_;
  uint64_t accumulator_ = 0;
  int32_t pending_ = 0;
};

}  // namespace quarix::apt
