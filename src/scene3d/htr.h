#pragma once
// HTR, the line-oriented text format of motion capture: read into a keyed
// motion (kind 5) and written back from one.

#include <cstdint>
#include <string>

#include "scene3d/motion.h"

namespace quarix {

// The longest line the reader takes, its '\n' not counted.
inline constexpr size_t kHtrMaxLine = 2048;

// A keyed motion of the file's segments, or null after "Corrupted htr" or
// another reason logged. Throws MotionReadError "line too long" or
// "invalid file format". The bytes need no final NUL.
Motion* readHtr(const uint8_t* data, uint32_t size);
// 0 when written; -1, logged, when the motion's tracks cannot be written as
// HTR or the file cannot be written.
int writeHtr(const std::u16string& path, const Motion& motion);

// A number of the format: an optional '-', digits, optionally '.' and
// fraction digits and, only after a fraction, 'e', an optional '-' and
// exponent digits. `end` is where the parse stopped; `digits` says whether
// the text held any digit before the exponent.
struct HtrNumber {
  float value;
  const char* end;
  bool digits;
};
HtrNumber htrParseReal(const char* text, const char* limit);
// Decimal digits, saturating at INT32_MAX.
int32_t htrParseUnsigned(const char* text, const char* limit, const char** end);

}  // namespace quarix
