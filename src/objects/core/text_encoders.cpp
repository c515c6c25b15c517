/*
 * Converts script text to C, XML, URL and base64 forms and back, computes digests, and splits
 * comma-separated text into nested maps. The C, URL and base64 coders are functions over plain
 * bytes; the script functions wrap them by taking the UTF-8 of the text, running the byte coder
 * and building a new string from the result. XML and CSV work directly on UTF-16 units, since the
 * characters they look for are single units. Encoder and decoder must agree on the small tables
 * and lookups at the top, and no state is kept between calls.
 */
#include "objects/core/text_encoders.h"

#include <array>
#include <cstdio>

#include <zlib.h>

#include "support/log.h"
#include "support/md5.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

// The position of a character is its six-bit value; base64Value is the inverse and must change
// with it.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct XmlEntity {
  char16_t character;
  std::u16string_view entity;
};
// Read in both directions. No entity is a prefix of another, so the order of the entries does not
// affect decoding.
constexpr XmlEntity kXmlEntityTable[] = {
    {u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}, {u'"', u"&quot;"}, {u'\'', u"&apos;"},
};

// The -1 for any other character doubles as the "not a hex digit" test in the decoders.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '=' gives -1 like any foreign character, which is how padding in the wrong place gets refused.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Counted bytes to a string; invalid UTF-8 decodes to U+FFFD.
ScriptString* fromBytes(std::string_view bytes) { return scriptStringFromWide(utf8ToWide(bytes.data(), bytes.size())); }

// The bytes up to the first zero, read as UTF-8.
ScriptString* fromCString(std::string_view bytes) { return fromBytes(bytes.substr(0, bytes.find('\0'))); }

// 0 means "no letter", so a zero byte itself falls through to the octal form in cEscapeBytes.
char escapeLetter(unsigned char byte) {
  switch (byte) {
    case 7: return 'a';
    case 8: return 'b';
    case 9: return 't';
    case 10: return 'n';
    case 11: return 'v';
    case 12: return 'f';
    case 13: return 'r';
    default: return 0;
  }
}

// Inverse of escapeLetter plus the backslash. The two switches must stay in step or a round trip
// loses characters.
int escapedByte(char letter) {
  switch (letter) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case '\\': return '\\';
    default: return -1;
  }
}

bool isCsvSpace(char16_t unit) { return isAsciiSpace(unit); }

ScriptString* csvField(std::u16string_view field, bool trim) {
  if (trim) {
    size_t first = 0;
    size_t end = field.size();
    while (first < end && isCsvSpace(field[first])) ++first;
    while (end > first && isCsvSpace(field[end - 1])) --end;
    // A field of spaces only ends with first == end, so this yields an empty view and not a range
    // error.
    field = field.substr(first, end - first);
  }
  return scriptStringFromWide(field);
}

}  // namespace

// The result is printable ASCII only. UTF-8 sequences are escaped byte by byte: U+00E9 is C3 A9
// and becomes \303\251.
std::string cEscapeBytes(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, bytes from 128 up would be negative and print as a long sign-extended
    // octal number.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 32 || byte > 126) {
      out += '\\';
      if (const char letter = escapeLetter(byte)) {
        out += letter;
      } else {
        // Three digits and the terminator; the largest byte, 255, is 377.
        char octal[4];
        std::snprintf(octal, sizeof octal, "%03o", byte);
        out += octal;
      }
    } else {
      out += c;
    }
  }
  return out;
}

std::string cUnescapeBytes(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= text.size()) break;  // a final backslash is dropped
    const char next = text[i];
    if (next >= '0' && next <= '7') {
      // For \101 the value runs 1, 8, 65, which is 'A'.
      unsigned value = 0;
      while (i < text.size() && text[i] >= '0' && text[i] <= '7') value = value * 8 + (text[i++] - '0');
      out += static_cast<char>(value & 0xFF);
    } else if (next == 'x') {
      ++i;
      unsigned value = 0;
      while (i < text.size() && hexValue(text[i]) >= 0) value = value * 16 + hexValue(text[i++]);
      out += static_cast<char>(value & 0xFF);
    } else {
      ++i;
      const int byte = escapedByte(next);
      if (byte >= 0) out += static_cast<char>(byte);  // any other escape is dropped
    }
  }
  return out;
}

// Only ASCII letters and digits pass unchanged, so a space becomes %20 and '-' becomes %2D.
std::string urlEscapeBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string urlUnescapeBytes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The length test comes first so that both digits exist before they are read. An incomplete or
    // non-hex sequence such as "%4" at the end is copied as it stands, and '+' is not turned into
    // a space.
    if (text[i] == '%' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string base64EncodeBytes(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
  // bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t group = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kBase64Alphabet[(group >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest != 0) {
    // Missing bytes count as zero bits. The single byte 'M' (0x4D) gives group 0x4D0000, whose top
    // two sextets are 19 and 16: "TQ==".
    uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64Alphabet[(group >> 18) & 63];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool base64DecodeBytes(std::string_view text, std::string* bytes) {
  // Cleared before the text is read, so text must not be a view into *bytes. The result is stored
  // only at the end, which leaves *bytes empty on every failure.
  bytes->clear();
  if (text.empty() || text.size() % 4 != 0) return false;
  // Strips at most two '='. A third stays in the body and fails the alphabet check.
  size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  const std::string_view body = text.substr(0, text.size() - padding);
  std::string out;
  uint32_t group = 0;
  int bits = 0;
  for (const char c : body) {
    const int value = base64Value(c);
    if (value < 0) return false;
    // Earlier bits are never cleared: they shift out of the top of the unsigned group, and the
    // 0xFF mask below hides the rest. For "TQ==" the group is 19 * 64 + 16 = 1232 with 12 bits;
    // 1232 >> 4 is 77, 'M', and the last 4 bits are dropped.
    group = (group << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  *bytes = std::move(out);
  return true;
}

std::string md5HexUpper(std::string_view bytes) { return md5Hex(bytes, true); }

ScriptString* cEncode(const ScriptString* text) { return scriptStringFromStdString(cEscapeBytes(toUtf8OrEmpty(text))); }
// Passes on all decoded bytes, so an escaped zero does not end the text here, unlike in urlDecode
// and base64Decode.
ScriptString* cDecode(const ScriptString* text) { return fromBytes(cUnescapeBytes(toUtf8OrEmpty(text))); }

// A single pass over the input, so the '&' of an entity just written is not escaped again.
ScriptString* xmlEncode(const ScriptString* text) {
  std::u16string out;
  for (const char16_t unit : stringView(text)) {
    bool replaced = false;
    for (const XmlEntity& entry : kXmlEntityTable) {
      if (entry.character == unit) {
        out += entry.entity;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += unit;
  }
  return scriptStringFromWide(out);
}

ScriptString* xmlDecode(const ScriptString* text) {
  const std::u16string_view in = stringView(text);
  std::u16string out;
  size_t i = 0;
  while (i < in.size()) {
    bool replaced = false;
    if (in[i] == u'&') {
      for (const XmlEntity& entry : kXmlEntityTable) {
        if (in.substr(i, entry.entity.size()) == entry.entity) {
          out += entry.character;
          // Skipping the whole entity keeps decoding to one level: "&amp;lt;" becomes "&lt;" and
          // not "<".
          i += entry.entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += in[i++];
  }
  return scriptStringFromWide(out);
}

ScriptString* urlEncode(const ScriptString* text) { return scriptStringFromStdString(urlEscapeBytes(toUtf8OrEmpty(text))); }
ScriptString* urlDecode(const ScriptString* text) { return fromCString(urlUnescapeBytes(toUtf8OrEmpty(text))); }

ScriptString* base64Encode(const ScriptString* text) {
  return scriptStringFromStdString(base64EncodeBytes(toUtf8OrEmpty(text)));
}

// Null stands for refused input as well as for empty text. Binary data with zero bytes needs
// base64DecodeBytes, since the string made here ends at the first one.
ScriptString* base64Decode(const ScriptString* text) {
  std::string bytes;
  if (!base64DecodeBytes(toUtf8OrEmpty(text), &bytes)) return nullptr;
  return fromCString(bytes);
}

ScriptString* md5Native(const ScriptString* text) {
  // Empty text gives null, not the digest of zero bytes.
  if (isEmptyString(text)) return nullptr;
  return scriptStringFromStdString(md5HexUpper(toUtf8OrEmpty(text)));
}

uint32_t crc32Native(const ScriptString* text) {
  if (isEmptyString(text)) return 0;
  const std::string bytes = toUtf8OrEmpty(text);
  return static_cast<uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A field is stored when the comma or line feed after it arrives. For "a,b\n" the comma creates
// row 0 and stores "a" as field 0, and the line feed stores "b" as field 1 and closes the row.
MapHandle* csvNative(const ScriptString* text, bool trim) {
  ScopedTimer timer("CSV");
  MapHandle* rows = nullptr;
  MapHandle** row = nullptr;  // the cell of the current row, none at the start
  int32_t rowCount = 0;
  int32_t fieldCount = 0;
  std::u16string field;
  for (const char16_t unit : stringView(text)) {
    // Dropped wherever it occurs, so CR LF line ends split like plain LF.
    if (unit == u'\r') continue;
    if (unit != u',' && unit != u'\n') {
      field += unit;
      continue;
    }
    if (row == nullptr) {
      // Rows are added only while no row is open, so the cell pointer kept in row is not disturbed
      // by growth of the outer map.
      row = static_cast<MapHandle**>(i32IndexCreate(&rows, kNestedMapElement, rowCount++));
      fieldCount = 0;
    }
    auto* cell = static_cast<MapCell*>(i32IndexCreate(row, kTypeString, fieldCount++));
    cell->pointer = csvField(field, trim);
    field.clear();
    if (unit == u'\n') row = nullptr;
  }
  return rows;
}

}  // namespace quarix
