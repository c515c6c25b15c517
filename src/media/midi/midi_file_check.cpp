#include "media/midi/midi_file_check.h"

#include <cstring>

namespace quarix {
namespace {

constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kSysex = 0xF0;
constexpr uint8_t kSysexContinued = 0xF7;
constexpr uint8_t kEndOfTrack = 0x2F;

// Meta events of a fixed length in the standard (libsmf refuses others).
struct FixedMeta {
  uint8_t type;
  uint32_t length;
};
constexpr FixedMeta kFixedMetas[] = {{0x00, 2}, {0x20, 1}, {kEndOfTrack, 0}, {0x51, 3}, {0x54, 5}, {0x58, 4}, {0x59, 2}};

bool metaLengthFits(uint8_t type, uint32_t length) {
  for (const FixedMeta& meta : kFixedMetas) {
    if (meta.type == type) return meta.length == length;
  }
  return true;
}

uint32_t bigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint16_t bigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// A reader over one track chunk that never steps past its end.
class TrackReader {
public:
  TrackReader(const uint8_t* bytes, size_t size) : at_(bytes), end_(bytes + size) {}
  bool done() const { return at_ == end_; }
  bool byte(uint8_t* out) {
    if (at_ == end_) return false;
    *out = *at_++;
    return true;
  }
  bool peek(uint8_t* out) const {
    if (at_ == end_) return false;
    *out = *at_;
    return true;
  }
  // A variable-length quantity of at most four bytes.
  bool quantity(uint32_t* out) {
    uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
      uint8_t b;
      if (!byte(&b)) return false;
      value = value << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) {
        *out = value;
        return true;
      }
    }
    return false;
  }
  bool skip(uint32_t count) {
    if (count > static_cast<size_t>(end_ - at_)) return false;
    at_ += count;
    return true;
  }

private:
  const uint8_t* at_;
  const uint8_t* end_;
};

int dataBytesOf(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

bool trackIsWellFormed(const uint8_t* bytes, size_t size) {
  TrackReader track(bytes, size);
  uint8_t runningStatus = 0;
  while (!track.done()) {
    uint32_t delta;
    uint8_t status;
    if (!track.quantity(&delta) || !track.peek(&status)) return false;
    if (status & 0x80) {
      track.byte(&status);
    } else if (runningStatus == 0) {
      return false;
    } else {
      status = runningStatus;
    }
    // Meta and sysex events end running status: a data byte after one
    // stands for no status at all.
    if (status == kMeta) {
      runningStatus = 0;
      uint8_t type;
      uint32_t length;
      if (!track.byte(&type) || !track.quantity(&length) || !track.skip(length)) return false;
      if (!metaLengthFits(type, length)) return false;
      if (type == kEndOfTrack) return true;
      continue;
    }
    // libsmf knows only whole sysex messages, not continuation packets.
    if (status == kSysexContinued) return false;
    if (status == kSysex) {
      runningStatus = 0;
      uint32_t length;
      if (!track.quantity(&length) || !track.skip(length)) return false;
      continue;
    }
    // System common and real-time messages have no place in a file.
    if (status >= 0xF0) return false;
    runningStatus = status;
    for (int k = dataBytesOf(status); k > 0; --k) {
      uint8_t data;
      if (!track.byte(&data) || (data & 0x80)) return false;
    }
  }
  return false;
}

}  // namespace

bool midiFileIsWellFormed(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return false;
  const uint32_t headerLength = bigEndian32(bytes + 4);
  // Only the standard's six header bytes: libsmf fails on a longer header.
  if (headerLength != 6) return false;
  // Formats 0 and 1 with time in ticks a beat: libsmf refuses format 2
  // and time codes (a division with the high bit set), and leaks the
  // document it began.
  const uint16_t format = bigEndian16(bytes + 8);
  const uint16_t division = bigEndian16(bytes + 12);
  const uint16_t declaredTracks = bigEndian16(bytes + 10);
  if (format > 1 || declaredTracks == 0 || division == 0 || (division & 0x8000) != 0) return false;
  size_t at = 8 + static_cast<size_t>(headerLength);
  int tracks = 0;
  while (size - at >= 8) {
    const uint32_t length = bigEndian32(bytes + at + 4);
    if (length > size - at - 8) return false;
    if (std::memcmp(bytes + at, "MTrk", 4) == 0) {
      if (!trackIsWellFormed(bytes + at + 8, length)) return false;
      ++tracks;
    }
    at += 8 + static_cast<size_t>(length);
  }
  // Bytes after the last chunk are a chunk cut short.
  return tracks > 0 && at == size;
}

std::vector<uint8_t> midiHeaderAndTracks(const uint8_t* bytes, size_t size) {
  constexpr size_t kHeaderSize = 14;
  if (bytes == nullptr || size < kHeaderSize) return {};
  std::vector<uint8_t> kept(bytes, bytes + kHeaderSize);
  for (size_t at = kHeaderSize; size - at >= 8;) {
    const size_t chunk = 8 + static_cast<size_t>(bigEndian32(bytes + at + 4));
    if (chunk > size - at) break;
    if (std::memcmp(bytes + at, "MTrk", 4) == 0) kept.insert(kept.end(), bytes + at, bytes + at + chunk);
    at += chunk;
  }
  return kept;
}

}  // namespace quarix
