// The runtime natives read and write numbers, map case and find white space
// the same way under any process locale. This test switches the C library
// to a German locale (decimal comma, different character classes) and
// repeats conversions whose results a locale could change.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "objects/core/number_format.h"
#include "objects/core/rt_support.h"
#include "objects/core/string_natives.h"
#include "objects/core/text_encoders.h"
#include "objects/core/var_operators.h"
#include "test_helpers.h"

namespace quarix {
namespace {

using test::str;
using test::utf8;

class LocaleIndependenceTest : public ::testing::Test {
protected:
  void SetUp() override {
    gcInit();
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(LocaleIndependenceTest, NumbersKeepTheirPoint) {
  EXPECT_EQ(utf8(real64ToString(1.5)), "1.5");
  EXPECT_EQ(utf8(real32ToString(0.25f)), "0.25");
  EXPECT_EQ(stringToReal64(str("2.5")), 2.5);
  EXPECT_EQ(stringToReal64(str("2,5")), 2.0) << "a comma is not a decimal point";
  EXPECT_EQ(stringToInt32Native(str("3.9")), 3);
  VAR* sum = varAdd(test::boxedString("1.5"), test::boxed<double>(kTypeReal64, 1.0));
  EXPECT_EQ(utf8(sum->payload.string), "1.51") << "a string operand makes a string sum";
  VAR* product = varMultiply(test::boxedString("1.5"), test::boxed<int32_t>(kTypeInt32, 2));
  EXPECT_EQ(readPayload<double>(*product), 3.0);
  EXPECT_EQ(utf8(int64ToString(-1234567)), "-1234567") << "no grouping";
}

TEST_F(LocaleIndependenceTest, CaseAndSpaceAreAscii) {
  EXPECT_EQ(utf8(stringUpper(str("i\xC3\xA4"))), "I\xC3\xA4");
  EXPECT_EQ(utf8(stringLower(str("\xC3\x84Z"))), "\xC3\x84z");
  EXPECT_EQ(utf8(stringTrim(str("\xC2\xA0x\xC2\xA0"))), "\xC2\xA0x\xC2\xA0") << "no-break space is not ASCII space";
  EXPECT_EQ(stringInstr(str("STRASSE"), str("strasse"), 0, false), 0);
  EXPECT_EQ(utf8(stringSoundex(str("\xC3\x84pfel"))), "P400") << "only A-Z count as letters: f shares P's code";
  EXPECT_EQ(utf8(xmlEncode(str("\xC3\xA4<"))), "\xC3\xA4&lt;");
}

}  // namespace
}  // namespace quarix
