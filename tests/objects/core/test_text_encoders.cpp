/*
 * Tests of the text encoders: C escapes, XML entities, URL escapes, Base64, MD5, CRC-32 and CSV,
 * checked against literal results and published vectors. The byte-based encoders work on the UTF-8
 * form of a text, so one "é" turns into two escapes. Their decoders build a text from bytes again,
 * where invalid UTF-8 becomes U+FFFD. An empty or refused result comes back as a null string, or
 * as a null map from the CSV reader.
 */
#include "objects/core/text_encoders.h"

#include <string>

#include <gtest/gtest.h>

#include "support/log.h"
#include "test_helpers.h"
#include "test_log_capture.h"

namespace quarix {
namespace {

using test::str;
using test::utf8;

class TextEncodersTest : public ::testing::Test {
protected:
  void SetUp() override { gcInit(); }

  // Follows two levels of maps, rows and then fields. Distinct markers separate a missing row, a
  // missing field and a field that exists but is null, so a failed check shows which level was
  // wrong.
  static std::string cell(const MapHandle* map, int32_t row, int32_t field) {
    const MapCell* rowCell = findCell(map, row);
    if (rowCell == nullptr) return "<no row>";
    const MapCell* fieldCell = findCell(static_cast<const MapHandle*>(rowCell->pointer), field);
    if (fieldCell == nullptr) return "<no field>";
    return fieldCell->pointer == nullptr ? "<null>" : utf8(static_cast<const ScriptString*>(fieldCell->pointer));
  }
};

TEST_F(TextEncodersTest, CEscapes) {
  // Other bytes are written with three octal digits, 0xC3 as 303 and 0x01 as 001. The fixed width
  // keeps a digit that follows in the text from being read as part of the escape.
  EXPECT_EQ(utf8(cEncode(str("a\tb\\c\xC3\xA9\x01"))), "a\\tb\\\\c\\303\\251\\001");
  EXPECT_EQ(utf8(cDecode(cEncode(str("a\tb\\c\xC3\xA9")))), "a\tb\\c\xC3\xA9");
  EXPECT_EQ(cDecode(str("\\q")), nullptr) << "an unknown escape is dropped";
  EXPECT_EQ(utf8(cDecode(str("\\101\\x41"))), "AA");
  EXPECT_EQ(utf8(cDecode(str("ab\\"))), "ab") << "a final backslash is dropped";
  EXPECT_EQ(utf8(cDecode(str("\\x4a\\x4A\\n"))), "JJ\n");
  EXPECT_EQ(utf8(cDecode(str("\\777"))), "\xEF\xBF\xBD") << "0777 keeps its low 8 bits, 0xFF, not UTF-8";
  EXPECT_EQ(utf8(cDecode(str("\\303"))), "\xEF\xBF\xBD") << "a lone lead byte becomes U+FFFD";
  EXPECT_EQ(cEncode(nullptr), nullptr);
}

TEST_F(TextEncodersTest, XmlEntities) {
  EXPECT_EQ(utf8(xmlEncode(str("a<b & \"c\" 'd'>"))), "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;");
  // Decoding is a single pass: the first "&amp;" becomes "&" and the remaining "amp;" is copied as
  // it is.
  EXPECT_EQ(utf8(xmlDecode(str("&amp;amp;"))), "&amp;") << "decoded text is not examined again";
  EXPECT_EQ(utf8(xmlDecode(str("&amp;lt;"))), "&lt;");
  // Only the five named entities are decoded; numeric references and other names pass through
  // unchanged.
  EXPECT_EQ(utf8(xmlDecode(str("&lt;&gt;&quot;&apos;&#65;&nbsp;"))), "<>\"'&#65;&nbsp;");
}

TEST_F(TextEncodersTest, UrlEscapes) {
  // Even "-" is escaped, although URLs may carry it as it is. Escapes are written in upper case,
  // but the decoder takes either case.
  EXPECT_EQ(utf8(urlEncode(str("a b-c"))), "a%20b%2Dc");
  EXPECT_EQ(utf8(urlEncode(str("\xC3\xA9"))), "%C3%A9");
  // "%2x" lacks a second hex digit and is copied unchanged. In the next line "+" stays a plus sign
  // and does not become a space.
  EXPECT_EQ(utf8(urlDecode(str("a%2x"))), "a%2x");
  EXPECT_EQ(utf8(urlDecode(str("a+b%2d%2D%C3%A9"))), "a+b--\xC3\xA9");
  EXPECT_EQ(utf8(urlDecode(str("ab%00cd"))), "ab") << "a decoded zero byte ends the text";
  EXPECT_EQ(utf8(urlDecode(str("%"))), "%");
  EXPECT_EQ(utf8(urlDecode(str("%ff"))), "\xEF\xBF\xBD") << "invalid UTF-8 becomes U+FFFD";
}

// RFC 4648, section 10.
TEST_F(TextEncodersTest, Base64ReferenceVectors) {
  const char* vectors[][2] = {
      {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  // Both directions are checked, over one to six bytes, which covers two, one and no padding
  // characters.
  for (const auto& vector : vectors) {
    EXPECT_EQ(utf8(base64Encode(str(vector[0]))), vector[1]);
    EXPECT_EQ(utf8(base64Decode(str(vector[1]))), vector[0]);
  }
  EXPECT_EQ(base64Encode(nullptr), nullptr);
  EXPECT_EQ(base64Decode(nullptr), nullptr);
}

TEST_F(TextEncodersTest, Base64RefusesMalformedText) {
  // In turn: a length that is not a multiple of 4, a character outside the alphabet, padding that
  // leaves a single character with only 6 bits, data after the padding, and padding left out.
  for (const char* text : {"Zg=", "Zm9v!A==", "Z===", "Zg==Zg==", "Zm9"}) {
    EXPECT_EQ(base64Decode(str(text)), nullptr) << text;
  }
  EXPECT_EQ(utf8(base64Decode(str("/w=="))), "\xEF\xBF\xBD") << "a decoded 0xFF is not UTF-8";
  // Decodes to "a", a zero byte and "b", so only "a" is left.
  EXPECT_EQ(utf8(base64Decode(str("YQBi"))), "a") << "read up to the first zero byte";
}

// RFC 1321, appendix A.5, in upper case.
TEST_F(TextEncodersTest, Md5ReferenceVectors) {
  const char* vectors[][2] = {
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& vector : vectors) EXPECT_EQ(utf8(md5Native(str(vector[0]))), vector[1]) << vector[0];
  EXPECT_EQ(md5Native(str("")), nullptr) << "the empty string gives empty, not the digest of nothing";
}

TEST_F(TextEncodersTest, Crc32CheckValue) {
  EXPECT_EQ(crc32Native(str("123456789")), 0xCBF43926u);
  // Null counts as no bytes at all, whose CRC-32 is 0.
  EXPECT_EQ(crc32Native(nullptr), 0u);
}

TEST_F(TextEncodersTest, CsvRows) {
  // A field exists only once a comma or line feed ends it, so the final "c" is lost and one row
  // remains. The second argument trims the fields, turning " b" into "b".
  MapHandle* trimmed = csvNative(str("a, b\nc"), true);
  EXPECT_EQ(mapLength(trimmed), 1) << "the last line has no closing comma or line feed";
  EXPECT_EQ(cell(trimmed, 0, 0), "a");
  EXPECT_EQ(cell(trimmed, 0, 1), "b");
  MapHandle* gaps = csvNative(str("a,,b\n"), false);
  EXPECT_EQ(cell(gaps, 0, 0), "a");
  EXPECT_EQ(cell(gaps, 0, 1), "<null>") << "a zero-length field is null";
  EXPECT_EQ(cell(gaps, 0, 2), "b");
  // Without trimming, the carriage return is still not part of "x". The comma after "z" opens a
  // third field, which the line feed ends at once, so it is null.
  MapHandle* crlf = csvNative(str("x\r\ny,z,\n"), false);
  EXPECT_EQ(mapLength(crlf), 2);
  EXPECT_EQ(cell(crlf, 0, 0), "x");
  EXPECT_EQ(cell(crlf, 1, 1), "z");
  EXPECT_EQ(cell(crlf, 1, 2), "<null>");
  // The comma inside the quotes still splits the line, so field 1 is "b" with the closing quote.
  EXPECT_EQ(cell(csvNative(str(" \"a,b\" \n"), true), 0, 1), "b\"") << "no quoting";
  EXPECT_EQ(csvNative(str("abc"), false), nullptr) << "no field ended";
  EXPECT_EQ(cell(csvNative(str("  ,x\n"), true), 0, 0), "<null>") << "trimmed to nothing is null";
}

TEST_F(TextEncodersTest, CsvLogsItsTime) {
  test::LogCapture log;
  // The result is ignored: this call is made only for the line it writes to the log.
  csvNative(str("a\n"), false);
  EXPECT_NE(log.text().find("CSV ; "), std::string::npos) << log.text();
}

}  // namespace
}  // namespace quarix
