#pragma once
// The values of the engine's model files (.bz3, .b3d): big-endian integers,
// IEEE single-precision numbers stored big-endian, colours of four numbers
// and strings of a u32 byte count and that many bytes. Readers advance a
// cursor and throw "Read past EOF" when too few bytes remain.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene3d/motion_keys.h"

namespace quarix {

inline constexpr const char* kBz3ReadPastEof = "Read past EOF";

// Every failure of the model file readers; a MotionReadError, so that the
// motion cache takes it as the motion readers' own.
class Bz3ReadError : public MotionReadError {
public:
  explicit Bz3ReadError(const char* text) : MotionReadError(text) {}
};

// The bytes not yet read.
struct Bz3Cursor {
  const uint8_t* at;
  size_t left;
};

// Throws "Read past EOF" unless `bytes` remain.
void bz3Need(const Bz3Cursor& cursor, size_t bytes);
void bz3Skip(Bz3Cursor& cursor, size_t bytes);
uint32_t bz3ReadU32(Bz3Cursor& cursor);
uint16_t bz3ReadU16(Bz3Cursor& cursor);
uint64_t bz3ReadU64(Bz3Cursor& cursor);
float bz3ReadFloat(Bz3Cursor& cursor);
// Red, green, blue and alpha from 0.0 to 1.0, each times 255 truncated
// toward zero, its low 8 bits packed 0xRRGGBBAA. A number that is not
// finite gives 0.
uint32_t bz3ReadColor(Bz3Cursor& cursor);
// The string's bytes as they are; throws when the count exceeds what remains.
std::string bz3ReadString(Bz3Cursor& cursor);
// A count of entries of at least `each` bytes: throws "Read past EOF"
// before anything is made for them when the bytes left cannot hold that many.
uint32_t bz3ReadCount(Bz3Cursor& cursor, size_t each);
// The bytes of a string as text: UTF-8, which the writer writes, or one
// character per byte when they are not UTF-8.
std::u16string bz3Text(const std::string& bytes);
// bz3Text with 'A' to 'Z' made 'a' to 'z': bone names, which the motions
// of every format match without regard to case.
std::u16string bz3LowerText(const std::string& bytes);

using Bz3Buffer = std::vector<uint8_t>;
void bz3WriteU16(Bz3Buffer& out, uint16_t value);
void bz3WriteU32(Bz3Buffer& out, uint32_t value);
void bz3WriteU64(Bz3Buffer& out, uint64_t value);
void bz3WriteFloat(Bz3Buffer& out, float value);
// Each byte of the 0xRRGGBBAA colour divided by 255, red first.
void bz3WriteColor(Bz3Buffer& out, uint32_t color);
void bz3WriteString(Bz3Buffer& out, const std::string& bytes);

}  // namespace quarix
