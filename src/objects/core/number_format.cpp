/*
 * Converts var boxes between numbers, times, colours and strings. The code predicates sort a box's
 * type into signed, unsigned or real; the readers in the unnamed namespace use them to fetch the
 * payload at its own width, and integerValueOf and realValueOf turn that into one of two
 * intermediates. convertNumber picks the intermediate by the target code and writes it back at the
 * target's width. No state is kept between calls.
 */
#include "objects/core/number_format.h"

#include <cmath>
#include <limits>

#include "support/number_text.h"

namespace quarix {

// A non-zero width is also what makes a code a legal target of convertNumber. kTypeAngle32 is
// missing here although isRealCode accepts it: an angle can be read as a source, but converting
// another code to it gives a zero payload.
int32_t payloadWidth(TypeCode code) {
  switch (code) {
    case kTypeBool:
    case kTypeUint8:
    case kTypeInt8:
      return 1;
    case kTypeUint16:
    case kTypeInt16:
      return 2;
    case kTypeUint32:
    case kTypeInt32:
    case kTypeColor:
    case kTypeReal32:
      return 4;
    case kTypeUint64:
    case kTypeInt64:
    case kTypeDatetime:
    case kTypeTimeUnix:
    case kTypeReal64:
    case kTypeString:
    case kTypeCstr:
      return 8;
    default:
      return 0;
  }
}

bool isConvertibleCode(TypeCode code) { return payloadWidth(code) != 0; }

bool isSignedIntegerCode(TypeCode code) {
  switch (code) {
    case kTypeInt8:
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64:
    case kTypeDatetime:
    case kTypeTimeUnix:
      return true;
    default:
      return false;
  }
}

bool isUnsignedIntegerCode(TypeCode code) {
  switch (code) {
    case kTypeBool:
    case kTypeUint8:
    case kTypeUint16:
    case kTypeUint32:
    case kTypeUint64:
    case kTypeColor:
      return true;
    default:
      return false;
  }
}

bool isRealCode(TypeCode code) { return code == kTypeReal32 || code == kTypeReal64 || code == kTypeAngle32; }

int64_t truncateRealToInt64(double value) {
  // NaN has to go first: it fails both range tests below and would reach the undefined cast.
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; everything below it converts exactly.
  constexpr double kLimit = 9223372036854775808.0;
  // The limit itself is already out of range, hence >= here; -2^63 does fit, and the next line
  // returns that same value for it.
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

int32_t truncateRealToInt32(double value) {
  if (std::isnan(value)) return 0;
  // Both int32 bounds are exact in a double, so 2147483647.5 saturates to 2147483647 while -2.9
  // simply truncates to -2.
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

namespace {

// Call it for signed codes only, since the default reads eight bytes. An int8 payload byte of 0xFF
// gives -1; zeroExtended gives 255 for the same byte in a uint8.
int64_t signExtended(const VAR& box) {
  switch (box.type) {
    case kTypeInt8: return readPayload<int8_t>(box);
    case kTypeInt16: return readPayload<int16_t>(box);
    case kTypeInt32: return readPayload<int32_t>(box);
    default: return readPayload<int64_t>(box);
  }
}

uint64_t zeroExtended(const VAR& box) {
  switch (box.type) {
    case kTypeBool:
    case kTypeUint8: return readPayload<uint8_t>(box);
    case kTypeUint16: return readPayload<uint16_t>(box);
    case kTypeUint32:
    case kTypeColor: return readPayload<uint32_t>(box);
    default: return readPayload<uint64_t>(box);
  }
}

// Any code but real64 is read as a float, which fits real32 and angle32; callers test isRealCode
// first.
double realOf(const VAR& box) {
  return box.type != kTypeReal64 ? static_cast<double>(readPayload<float>(box)) : readPayload<double>(box);
}

// NaN counts as true and -0.0 as false. A string is true when it has any text, so "0" is true here
// although it parses to zero.
bool isNonZero(const VAR& box) {
  if (isRealCode(box.type)) return realOf(box) != 0.0 || std::isnan(realOf(box));
  if (isSignedIntegerCode(box.type)) return signExtended(box) != 0;
  if (isUnsignedIntegerCode(box.type)) return zeroExtended(box) != 0;
  if (box.type == kTypeString) return !isEmptyString(box.payload.string);
  return false;
}

// Narrowing keeps the low bits and does not saturate: 300 becomes 44 in a uint8, and -1 becomes
// 65535 in a uint16. Signed and unsigned targets of one width share a branch because their bit
// patterns agree.
void writeIntegerAtWidth(VAR& result, TypeCode target, int64_t value) {
  switch (payloadWidth(target)) {
    case 1: writePayload<uint8_t>(result, static_cast<uint8_t>(value)); break;
    case 2: writePayload<uint16_t>(result, static_cast<uint16_t>(value)); break;
    case 4: writePayload<uint32_t>(result, static_cast<uint32_t>(value)); break;
    default: writePayload<int64_t>(result, value); break;
  }
}

void copyAtWidth(VAR& result, const VAR& source) {
  if (source.type == kTypeString) {
    ScriptString* copy = copyScriptString(source.payload.string);
    result.payload.integer = 0;
    result.payload.string = copy;
    return;
  }
  if (source.type == kTypeCstr) {
    result.payload.pointer = source.payload.pointer;
    return;
  }
  // Codes without a width, such as angle32, take the eight-byte default, so a same-code copy keeps
  // their whole payload.
  writeIntegerAtWidth(result, source.type, readPayload<int64_t>(source));
}

}  // namespace

int64_t integerValueOf(const VAR& source) {
  if (isSignedIntegerCode(source.type)) return signExtended(source);
  // A uint64 above the int64 range wraps to a negative number with the same bits.
  if (isUnsignedIntegerCode(source.type)) return static_cast<int64_t>(zeroExtended(source));
  if (isRealCode(source.type)) return truncateRealToInt64(realOf(source));
  if (source.type == kTypeString) return parseWideNumberToInt64(stringView(source.payload.string));
  return 0;
}

// Does not go through integerValueOf, because a uint64 of 18446744073709551615 would then turn
// into -1.0.
double realValueOf(const VAR& source) {
  if (isSignedIntegerCode(source.type)) return static_cast<double>(signExtended(source));
  if (isUnsignedIntegerCode(source.type)) return static_cast<double>(zeroExtended(source));
  if (isRealCode(source.type)) return realOf(source);
  if (source.type == kTypeString) return parseWideReal(stringView(source.payload.string));
  return 0.0;
}

// Narrow codes are widened by their own signedness first: the byte 0xC8 prints as "-56" from an
// int8 and as "200" from a uint8.
ScriptString* numberText(const VAR& box) {
  switch (box.type) {
    case kTypeBool: return scriptStringFromUtf8(readPayload<uint8_t>(box) != 0 ? "1" : "0");
    case kTypeInt8:
    case kTypeInt16:
    case kTypeInt32: return scriptStringFromInt32(static_cast<int32_t>(signExtended(box)));
    case kTypeUint8:
    case kTypeUint16:
    case kTypeUint32:
    case kTypeColor: return scriptStringFromStdString(formatUint32(static_cast<uint32_t>(zeroExtended(box))));
    case kTypeUint64: return scriptStringFromStdString(formatUint64(readPayload<uint64_t>(box)));
    case kTypeInt64:
    case kTypeDatetime:
    case kTypeTimeUnix: return scriptStringFromInt64(readPayload<int64_t>(box));
    case kTypeReal32: return scriptStringFromStdString(formatReal32(readPayload<float>(box)));
    case kTypeReal64: return scriptStringFromStdString(formatReal64(readPayload<double>(box)));
    default: return nullptr;
  }
}

void convertNumber(VAR* result, const VAR* source, TypeCode target) {
  if (result == nullptr) return;
  if (source == nullptr) {
    result->type = target;
    result->payload.integer = 0;
    return;
  }
  if (source->type == target) {
    if (source != result) copyAtWidth(*result, *source);
    return;
  }
  // The source may be read after result is cleared only when they differ.
  const VAR from = *source;
  result->type = target;
  result->payload.integer = 0;
  if (!isConvertibleCode(target)) return;

  switch (target) {
    case kTypeBool:
      // Tests the source instead of narrowing it: an int32 of 256 and a real of 0.5 both give 1,
      // where a cut to one byte or a truncation would give 0.
      writePayload<uint8_t>(*result, isNonZero(from) ? 1 : 0);
      return;
    case kTypeReal32:
      writePayload<float>(*result, static_cast<float>(realValueOf(from)));
      return;
    case kTypeReal64:
      writePayload<double>(*result, realValueOf(from));
      return;
    case kTypeString:
      if (from.type == kTypeString) {
        result->payload.string = copyScriptString(from.payload.string);
      } else {
        result->payload.string = numberText(from);
      }
      return;
    case kTypeCstr:
      return;  // only a cstr source gives a cstr, and that is the same-code case
    default:
      if (from.type == kTypeCstr) return;
      // Reals pass through int64 even for uint64 targets, so 1e19 ends as 9223372036854775807.
      writeIntegerAtWidth(*result, target, integerValueOf(from));
      return;
  }
}

// Digits come out lowest first and are inserted at the front: 47 yields "f", then "2f". Zero is
// handled apart because the loop would leave the text empty.
std::string hexText(uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  if (value == 0) return "0";
  std::string text;
  while (value != 0) {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  }
  return text;
}

}  // namespace quarix
