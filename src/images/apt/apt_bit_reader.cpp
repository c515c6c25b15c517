#include "images/apt/apt_bit_reader.h"

#include "support/log.h"

namespace quarix::apt {

namespace {
// A peek of at most 12 bits never needs more than two bytes beyond the data;
// a stream that keeps reading after them is truncated.
constexpr size_t kMaxZeroBytes = 2;
}  // namespace

uint8_t AptBitReader::readByte() {
  count_ = 0;
  return takeByte();
}

uint32_t AptBitReader::readBigEndian32() {
  uint32_t value = 0;
  for (int32_t i = 0; i < 4; ++i) value = (value << 8) | readByte();
  return value;
}

void AptBitReader::appendByte() {
  uint8_t byte = 0;
  if (position_ < length_) {
    byte = bytes_[position_];
  } else {
    if (position_ - length_ >= kMaxZeroBytes) throw AptStreamError(kReadPastEof);
    logPrintf(kLogInfo, "Ignoring exception.");
  }
  ++position_;
  buffer_ = (buffer_ << 8) | byte;
  count_ += 8;
}

void AptBitReader::realign() {
  const auto wholeBytes = static_cast<size_t>(count_ / 8);
  if (wholeBytes > position_) throw AptStreamError(kReadBeforeBof);
  position_ -= wholeBytes;
  count_ = 0;
  buffer_ = 0;
}

}  // namespace quarix::apt
