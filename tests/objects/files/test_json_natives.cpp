/*
 * Checks how a JSON document is flattened into one string-keyed map, with an entry for each scalar
 * under the path that leads to it. The dump helper turns such a map into one line of text, so a
 * single comparison covers keys, types, values and order. A null map is the answer both for text
 * that does not parse and for a document without scalars; the failure test therefore looks at the
 * log as well.
 */
#include "objects/files/json_natives.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "test_helpers.h"
#include "test_log_capture.h"

namespace quarix {
namespace {

using test::str;
using test::utf8;

class JsonNativesTest : public ::testing::Test {
protected:
  void SetUp() override { gcInit(); }

  // "key=type:value" for every element, in map order.
  static std::string dump(const MapHandle* map) {
    // Differs from the empty text that a map without entries would give.
    if (map == nullptr) return "<no map>";
    std::string text;
    for (const auto& [key, cell] : *map->stringMap) {
      const auto* box = static_cast<const VAR*>(cell.pointer);
      text += utf8(key) + "=";
      switch (box->type) {
        case kTypeBool: text += readPayload<uint8_t>(*box) ? "bool:true" : "bool:false"; break;
        case kTypeInt32: text += "int32:" + std::to_string(readPayload<int32_t>(*box)); break;
        case kTypeUint32: text += "uint32:" + std::to_string(readPayload<uint32_t>(*box)); break;
        // std::to_string prints six decimals, hence 1.500000 in the expected texts.
        case kTypeReal64: text += "real64:" + std::to_string(readPayload<double>(*box)); break;
        // A string var may hold no string at all; JSON null and "" both end up that way, and the
        // marker makes it visible.
        case kTypeString: text += box->payload.string ? "string:" + utf8(box->payload.string) : "string:<none>"; break;
        // An unexpected type yields text that matches no expected row.
        default: text += "?"; break;
      }
      text += ";";
    }
    return text;
  }
};

// Integers take the first type that holds them: int32, then uint32 up to 4294967295, then real64.
// So 4000000000 is a uint32, while 99999999999 and -3000000000 fit neither and become reals.
TEST_F(JsonNativesTest, FlatteningRows) {
  struct Row {
    const char* json;
    const char* expected;
    const char* why;
  } rows[] = {
      {R"({"b":1,"a":{"x":[true,"s"]}})", "a.x[0]=bool:true;a.x[1]=string:s;b=int32:1;", "paths of members and items"},
      {"[1.5,null]", "[0]=real64:1.500000;[1]=string:<none>;", "null is a string var without a string"},
      {"7", "=int32:7;", "a scalar root has the empty key"},
      {"4000000000", "=uint32:4000000000;", "beyond int32, within uint32"},
      {"-1", "=int32:-1;", "negative int"},
      {"1e3", "=real64:1000.000000;", "an exponent makes a real even when integral"},
      {"2.0", "=real64:2.000000;", "a real stays a real"},
      {"99999999999", "=real64:99999999999.000000;", "too large for either integer"},
      {"-3000000000", "=real64:-3000000000.000000;", "too small for int32"},
      {R"({"s":""})", "s=string:<none>;", "an empty text holds no string"},
      {R"({"b.c":1,"b":{"c":2}})", "b.c=int32:1;", "the later of two equal paths wins ('b' sorts before 'b.c')"},
      {"// note\n[1]", "[0]=int32:1;", "comments are skipped"},
      {R"({"\u00e9":"\u00e9"})", "\xC3\xA9=string:\xC3\xA9;", "UTF-8 names and texts"},
  };
  // In the row with two equal paths, member "b" is walked first and stores 2 under "b.c"; the
  // member named "b.c" follows and replaces it with 1.
  for (const Row& row : rows) EXPECT_EQ(dump(jsonNative(str(row.json))), row.expected) << row.why;
  // Containers add no entry of their own, so a document made only of empty ones gives no map.
  EXPECT_EQ(jsonNative(str("{}")), nullptr);
  EXPECT_EQ(jsonNative(str("[]")), nullptr);
  EXPECT_EQ(jsonNative(str("{\"a\":[]}")), nullptr);
}

TEST_F(JsonNativesTest, InvalidAndHostileDocumentsGiveNoMap) {
  test::LogCapture log;
  EXPECT_EQ(jsonNative(str("{")), nullptr);
  EXPECT_NE(log.text().find("failed to parse json str: "), std::string::npos);
  EXPECT_EQ(jsonNative(nullptr), nullptr);
  // The brackets balance, so nesting depth is the only reason left for the parse to fail.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(jsonNative(str(deep.c_str())), nullptr) << "deep nesting fails to parse instead of crashing";
  EXPECT_EQ(jsonNative(str("[1,]")), nullptr) << "no trailing commas";
}

// The "pass" document of the JSON_checker suite, as the Python test suite
// ships it (test_json/test_pass1.py), when that package is installed.
TEST_F(JsonNativesTest, CheckerPassDocument) {
  std::ifstream in("/usr/lib/python3.11/test/test_json/test_pass1.py");
  if (!in) GTEST_SKIP() << "libpython3.11-testsuite is not installed";
  std::stringstream source;
  source << in.rdbuf();
  const std::string text = source.str();
  const size_t begin = text.find("r'''");
  // The opening r''' is 4 characters long; searching from behind it keeps its own quotes from
  // being taken for the closing ones. If it was not found, npos + 4 wraps to 3, and the asserts
  // stop the test before substr is reached.
  const size_t end = text.find("'''", begin + 4);
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string document = text.substr(begin + 4, end - begin - 4);
  test::LogCapture log;
  const MapHandle* map = jsonNative(str(document.c_str()));
  ASSERT_NE(map, nullptr) << log.text();
  // Position 0 means the entry is the first in map order, not merely present.
  EXPECT_EQ(dump(map).find("[0]=string:JSON Test Pattern pass1;"), 0u);
  const std::string all = dump(map);
  EXPECT_NE(all.find("[8].integer=int32:1234567890;"), std::string::npos) << all;
  EXPECT_NE(all.find("[8].E=real64:"), std::string::npos);
  EXPECT_NE(all.find("[8].true=bool:true;"), std::string::npos);
}

}  // namespace
}  // namespace quarix
