#pragma once
// Writes shape files for the tests and the fuzz seeds: an opcode stream
// built call by call, wrapped in the file's header and one section whose
// body is stored or compressed (zlib, bzip2) here, independently of the
// engine's own decompression helpers.

#include <bzlib.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace quarix::test {

using Bytes = std::vector<uint8_t>;

inline void putU32(Bytes& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

inline void putU64(Bytes& bytes, uint64_t value) {
  putU32(bytes, static_cast<uint32_t>(value >> 32));
  putU32(bytes, static_cast<uint32_t>(value));
}

inline void putF32(Bytes& bytes, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  putU32(bytes, bits);
}

// The opcode stream, one method per opcode.
class ShapeStream {
public:
  ShapeStream& end() { return op(0); }
  ShapeStream& moveTo(float x, float y) { return op(1).reals({x, y}); }
  ShapeStream& lineTo(float x, float y) { return op(2).reals({x, y}); }
  ShapeStream& cubicTo(float x, float y, float c1x, float c1y, float c2x, float c2y) {
    return op(3).reals({x, y, c1x, c1y, c2x, c2y});
  }
  ShapeStream& draw() { return op(4); }
  ShapeStream& fillOn() { return op(5); }
  ShapeStream& strokeWidth(float width) { return op(6).reals({width}); }
  ShapeStream& cap(uint8_t value) { return op(7).byte(value); }
  ShapeStream& join(uint8_t value) { return op(8).byte(value); }
  ShapeStream& miterLimit(float limit) { return op(9).reals({limit}); }
  ShapeStream& strokeColour(uint32_t rgba) { return op(10).u32(rgba); }
  ShapeStream& dashes(const std::vector<float>& lengths) {
    op(11).u32(static_cast<uint32_t>(lengths.size()));
    for (float length : lengths) reals({length});
    return *this;
  }
  ShapeStream& unusedReal(float value) { return op(12).reals({value}); }
  ShapeStream& fillColour(uint32_t rgba) { return op(13).u32(rgba); }
  ShapeStream& fillRule(uint8_t rule) { return op(14).byte(rule); }
  ShapeStream& unusedFourReals() { return op(15).reals({1, 2, 3, 4}); }
  ShapeStream& unusedFiveReals() { return op(16).reals({1, 2, 3, 4, 5}); }
  // Entries of one real and four bytes.
  ShapeStream& unusedStops(uint32_t count) {
    op(17).u32(count);
    for (uint32_t i = 0; i < count; ++i) reals({0.5f}).u32(0x11223344u);
    return *this;
  }

  // Raw pieces, for damaged streams.
  ShapeStream& op(uint8_t code) { return byte(code); }
  ShapeStream& byte(uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  ShapeStream& u32(uint32_t value) {
    putU32(bytes_, value);
    return *this;
  }
  ShapeStream& reals(std::initializer_list<float> values) {
    for (float value : values) putF32(bytes_, value);
    return *this;
  }

  const Bytes& bytes() const { return bytes_; }

private:
  Bytes bytes_;
};

// Section flags & 0xF of each body.
inline constexpr uint32_t kStoredBody = 0;
inline constexpr uint32_t kZlibBody = 1;
inline constexpr uint32_t kBzip2Body = 2;

inline Bytes zlibCompressed(const Bytes& plain) {
  uLongf length = compressBound(static_cast<uLong>(plain.size()));
  Bytes packed(length);
  if (compress2(packed.data(), &length, plain.data(), static_cast<uLong>(plain.size()), 9) != Z_OK) {
    throw std::runtime_error("zlib compression failed");
  }
  packed.resize(length);
  return packed;
}

inline Bytes bzip2Compressed(const Bytes& plain) {
  auto length = static_cast<unsigned int>(plain.size() + plain.size() / 100 + 600);
  Bytes packed(length);
  Bytes input = plain;  // the library takes a non-const source
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.data()), &length, reinterpret_cast<char*>(input.data()),
                               static_cast<unsigned int>(input.size()), 9, 0, 0) != BZ_OK) {
    throw std::runtime_error("bzip2 compression failed");
  }
  packed.resize(length);
  return packed;
}

// The body of the section as its flags say: zlib for 1, bzip2 for 2 to 4,
// the stream itself otherwise.
inline Bytes sectionBody(const Bytes& stream, uint32_t flags) {
  const uint32_t compression = flags & 0xFu;
  if (compression == 1) return zlibCompressed(stream);
  if (compression >= 2 && compression <= 4) return bzip2Compressed(stream);
  return stream;
}

inline constexpr uint32_t kShapeMagic = 0x627A3220;

// A whole file around a body that is already what the section holds.
inline Bytes shapeFileAround(const Bytes& body, uint32_t flags, uint64_t sectionLength, uint32_t magic = kShapeMagic) {
  Bytes file;
  putU32(file, magic);
  putU32(file, 1);  // version
  putU64(file, sectionLength);
  putU32(file, 0xDEADBEEFu);  // CRC, not checked
  putU32(file, flags);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// A well-formed file of the stream, its body as the flags say.
inline Bytes shapeFile(const ShapeStream& stream, uint32_t flags = kStoredBody) {
  const Bytes body = sectionBody(stream.bytes(), flags);
  return shapeFileAround(body, flags, body.size() + 16);
}

}  // namespace quarix::test
