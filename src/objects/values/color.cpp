/*
 * Converts the colour word to and from text, vars and plain integers, and derives grey and sepia
 * colours from it. Text goes through parseColorText, which tries hex, then a constant's name, then
 * decimal. Vars go through varNumberAsInt64, whose result is cut to its low 32 bits. The functions
 * keep no state between calls, and a null colour reference reads as 0.
 */
#include "objects/values/color.h"

#include <cmath>
#include <limits>

#include "script/type_code.h"
#include "objects/values/color_constants.h"
#include "support/log.h"
#include "support/number_text.h"

namespace quarix {

namespace {

// Only the text is folded to lower case, so the prefix must be passed in lower case: "COLOR.red"
// matches "color.", but a prefix holding a capital could not match.
bool startsWithIgnoringCase(std::u16string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(prefix[i])) return false;
  }
  return true;
}

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Leading blanks, a sign and digits, read as 64-bit (saturating); the low
// 32 bits are the colour.
uint32_t decimalColor(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  uint64_t magnitude = 0;
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - u'0');
    if (magnitude > kLimit) magnitude = kLimit + (negative ? 1 : 0);
  }
  // Negation is done in unsigned arithmetic, where wrapping is defined: "-1" becomes all one bits,
  // so its low 32 bits are 0xFFFFFFFF.
  const uint64_t bits = negative ? ~magnitude + 1 : magnitude;
  return static_cast<uint32_t>(bits);
}

// With the 0xRRGGBBAA layout, shift 24 picks red, 16 green, 8 blue and 0 alpha.
uint32_t channel(uint32_t color, int shift) { return (color >> shift) & 0xFF; }

}  // namespace

uint32_t parseColorText(std::u16string_view text) {
  if (text.empty()) return 0;
  // Only a lower-case x starts hex. "0X10" falls through to decimalColor, which reads the 0, stops
  // at the X and gives 0.
  if (text.size() >= 2 && text[0] == u'0' && text[1] == u'x') {
    uint32_t value = 0;
    // The bound of 10 is the prefix plus eight digits, as many as 32 bits hold. Digits are not
    // aligned to the left: "0xFF" gives 0x000000FF, which is opaque black.
    for (size_t i = 2; i < text.size() && i < 10; ++i) {
      const int digit = hexDigit(text[i]);
      if (digit < 0) break;
      value = value << 4 | static_cast<uint32_t>(digit);
    }
    return value;
  }
  for (std::string_view prefix : {std::string_view("color."), std::string_view("colour.")}) {
    if (!startsWithIgnoringCase(text, prefix)) continue;
    std::string name;
    // A non-ASCII unit becomes 0x7f, which no constant name contains. Plain narrowing could turn
    // it into a letter and produce a false match.
    for (char16_t c : text.substr(prefix.size())) name.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
    uint32_t value = 0;
    // An unknown name is no error: decimalColor then meets the letter c, reads no digits and gives
    // 0.
    if (findNamedColor(name, &value)) return value;
  }
  return decimalColor(text);
}

ScriptString* colorToString(uint32_t color) { return scriptStringFromUtf8(formatUint32(color).c_str()); }

ScriptString* colorReferenceToString(const uint32_t* color) { return colorToString(color ? *color : 0); }

ScriptString* colorTypeOf(uint32_t) { return scriptStringFromStdString("color"); }

ScriptString* colorReferenceTypeOf(const uint32_t*) { return scriptStringFromStdString("color"); }

uint32_t colorFromString(const ScriptString* text) { return parseColorText(stringView(text)); }

// The kTypeColor tag makes varNumberAsInt64 read the same unsigned 32 bits back, so colorFromVar
// restores the colour exactly.
VAR* colorToVar(uint32_t color) {
  VAR* box = newBoxedVar(kTypeColor);
  writePayload<uint32_t>(*box, color);
  return box;
}

// The type tag decides which width and signedness is read from the payload, so a new numeric tag
// needs its own case or it reads as 0.
int64_t varNumberAsInt64(const VAR* box) {
  if (!box) return 0;
  switch (box->type) {
    case kTypeBool:
    case kTypeUint8: return readPayload<uint8_t>(*box);
    case kTypeInt8: return readPayload<int8_t>(*box);
    case kTypeUint16: return readPayload<uint16_t>(*box);
    case kTypeInt16: return readPayload<int16_t>(*box);
    case kTypeUint32:
    // The unsigned read keeps a colour with a high red byte positive: 0xFF0000FF gives 4278190335.
    case kTypeColor: return readPayload<uint32_t>(*box);
    case kTypeInt32: return readPayload<int32_t>(*box);
    case kTypeInt64:
    case kTypeUint64:
    case kTypeDatetime:
    case kTypeTimeUnix: return readPayload<int64_t>(*box);
    case kTypeReal32: {
      const float value = readPayload<float>(*box);
      // Converting a real outside the int64 range is undefined in C++, so the limit sits just
      // below 2^63 (about 9.223e18). NaN, infinities and larger magnitudes give 0, while -1.9
      // truncates to -1.
      return std::isfinite(value) && std::fabs(value) < 9.2e18f ? static_cast<int64_t>(value) : 0;
    }
    case kTypeReal64: {
      const double value = readPayload<double>(*box);
      return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<int64_t>(value) : 0;
    }
    case kTypeString: return stringToInt64(box->payload.string);
    default: return 0;
  }
}

// Narrowing is modulo 2^32, so an int32 var holding -1 becomes 0xFFFFFFFF, opaque white.
uint32_t colorFromVar(const VAR* box) { return static_cast<uint32_t>(varNumberAsInt64(box)); }

uint32_t colorFromUint32(uint32_t bits) { return bits; }

uint32_t colorToUint32(uint32_t color) { return color; }

uint32_t colorReferenceToUint32(const uint32_t* color) { return color ? *color : 0; }

void colorAssign(uint32_t* target, uint32_t color) {
  if (!target) {
    logPrintf(kLogError, "color aS: null target");
    return;
  }
  *target = color;
}

uint32_t colorToMonochrome(uint32_t color) {
  const double v = channel(color, 24) * static_cast<double>(0.239f) + channel(color, 16) * static_cast<double>(0.686f) +
                   channel(color, 8) * static_cast<double>(0.075f);
  // The fraction is dropped, not rounded: pure red gives 255 * 0.239 = 60.9, hence 60, and
  // 0xFF0000FF becomes 0x3C3C3CFF.
  const uint32_t grey = static_cast<uint32_t>(v) & 0xFF;
  return grey << 24 | grey << 16 | grey << 8 | channel(color, 0);
}

uint32_t colorToSepia(uint32_t color) {
  const float r = static_cast<float>(channel(color, 24) / 255.0);
  const float g = static_cast<float>(channel(color, 16) / 255.0);
  const float b = static_cast<float>(channel(color, 8) / 255.0);
  const double l = static_cast<float>(r * 0.299f + g * 0.587f + b * 0.114f);
  // Each channel is the luminance plus a fixed offset, clamped only on the side that offset can
  // cross: red at the top, green and blue at the bottom. Black has l = 0, so red is 0.191 * 255 =
  // 48 and the other two stay 0.
  const uint32_t red = l + 0.191 > 1.0 ? 255u : static_cast<uint32_t>((l + 0.191) * 255.0);
  const uint32_t green = l - 0.054 < 0.0 ? 0u : static_cast<uint32_t>((l - 0.054) * 255.0);
  const uint32_t blue = l - 0.221 < 0.0 ? 0u : static_cast<uint32_t>((l - 0.221) * 255.0);
  return (red & 0xFF) << 24 | (green & 0xFF) << 16 | (blue & 0xFF) << 8 | channel(color, 0);
}

}  // namespace quarix
