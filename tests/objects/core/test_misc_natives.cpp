/*
 * Checks an assortment of script natives by their return values and by the text they log. Where
 * output matters, a LogCapture is created before the calls and its text is compared or searched
 * afterwards. Several expectations describe surroundings without a window, a debugger or a script
 * layer, where the natives still return a fixed answer instead of failing.
 */
#include "objects/core/output_natives.h"
#include "objects/core/script_call_natives.h"
#include "objects/core/unavailable_natives.h"
#include "objects/system/desktop_natives.h"
#include "objects/time/clock_natives.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "objects/core/script_host.h"
#include "test_helpers.h"
#include "test_log_capture.h"

namespace quarix {
namespace {

using test::str;
using test::utf8;

class MiscNativesTest : public ::testing::Test {
protected:
  void SetUp() override { gcInit(); }
};

TEST_F(MiscNativesTest, PrintingWritesBareText) {
  test::LogCapture log;
  printString(str("a"));
  printLine(2, str("b"), str("c"));
  printString(nullptr);
  printList(2, str("x"), static_cast<ScriptString*>(nullptr));
  sourceLine("start.q", 12);
  debugString(str("d"));
  // The pieces in call order: "a", then "bc" with a newline, "(null)" for the null string,
  // "x(null)" for the list, the file and line with a newline, and "d" with a newline. Only
  // printLine, sourceLine and debugString end the line.
  EXPECT_EQ(log.text(), "abc\n(null)x(null)start.q:12\nd\n");
}

TEST_F(MiscNativesTest, GuidsAreLowerCaseAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string guid = utf8(createGuid());
    // 32 hex digits, four dashes and two braces make 38. The opening brace shifts the dashes to 9,
    // 14, 19 and 24.
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid.front(), '{');
    EXPECT_EQ(guid.back(), '}');
    for (size_t at : {9u, 14u, 19u, 24u}) EXPECT_EQ(guid[at], '-') << guid;
    for (char c : guid) EXPECT_TRUE(c == '{' || c == '}' || c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST_F(MiscNativesTest, HeadlessWindowNatives) {
  toClipboard(str("x"));
  EXPECT_EQ(utf8(fromClipboard()), "x");
  // Setting null empties the clipboard, so the earlier "x" must not come back.
  toClipboard(nullptr);
  EXPECT_EQ(fromClipboard(), nullptr);
  EXPECT_EQ(dragText(str("t")), -1);
  EXPECT_EQ(setDragImage(nullptr), -1);
  EXPECT_EQ(setDragDescription(str("t")), -1);
  test::LogCapture log;
  EXPECT_EQ(messageBox(str("Title"), str("Text"), 0), 1) << "OK";
  EXPECT_EQ(messageBox(str("Title"), str("Text"), 4), 6) << "YES of YES/NO";
  // 0x104 is the YES/NO style 4 plus 0x100, which makes the second button the default. With nobody
  // to click, the default button is the answer.
  EXPECT_EQ(messageBox(str("Title"), str("Text"), 0x104), 7) << "the second button is the default";
  EXPECT_NE(log.text().find("'Title': 'Text'"), std::string::npos);
}

TEST_F(MiscNativesTest, ProfilingAndClocks) {
  test::LogCapture log;
  profileLeave("empty");  // no matching enter: logged, nothing else
  EXPECT_EQ(profileRecord("empty").calls, 0);
  profileEnter("p");
  profileLeave("p");
  profileEnter("p");
  profileLeave("p");
  EXPECT_EQ(profileRecord("p").calls, 2);
  EXPECT_GE(profileRecord("p").seconds, 0.0f);
  EXPECT_NE(log.text().find("profile_leave('empty')"), std::string::npos);
  const uint32_t first = uptimeNative();
  const uint32_t second = uptimeNative();
  // Two calls can fall within one clock tick, so equal readings are allowed.
  EXPECT_LE(first, second);
  const double earlier = fuptimeNative();
  const double later = fuptimeNative();
  EXPECT_LE(earlier, later);
}

TEST_F(MiscNativesTest, VersionTextAndStubs) {
  const std::string banner = utf8(copyrightInfo());
  EXPECT_FALSE(banner.empty());
  EXPECT_EQ(banner.find("(c)"), std::string::npos);
  // These natives give null or false even for plain input, while encrypt and decrypt below also
  // log that they are not available.
  EXPECT_EQ(quoteNative(str("a")), nullptr);
  EXPECT_EQ(unquoteNative(str("a")), nullptr);
  EXPECT_EQ(eregReplace(str("a"), str("a"), str("b"), true), nullptr);
  EXPECT_FALSE(eregNative(str("a"), str("a")));
  test::LogCapture log;
  EXPECT_EQ(encryptNative(str("a"), str("k")), nullptr);
  EXPECT_EQ(decryptNative(str("a"), str("k")), nullptr);
  EXPECT_NE(log.text().find("encrypt is not available."), std::string::npos);
  EXPECT_NE(log.text().find("decrypt is not available."), std::string::npos);
}

TEST_F(MiscNativesTest, DebugBreakWithoutDebuggerOnlyLogs) {
  test::LogCapture log;
  debugBreak();
  EXPECT_NE(log.text().find("debugbreak"), std::string::npos);
}

TEST_F(MiscNativesTest, RaiseRefusesNonObjectsAndEvalNeedsALayer) {
  test::LogCapture log;
  // A boxed int32 is no object, so the raise is refused. The leading count includes the method
  // name, which leaves the second call without a target.
  VAR* number = test::boxed<int32_t>(kTypeInt32, 3);
  EXPECT_EQ(raiseNative(2, "on_hit", number), nullptr);
  EXPECT_EQ(raiseNative(1, "on_hit"), nullptr);
  EXPECT_NE(log.text().find("can only raise object methods."), std::string::npos);
  EXPECT_EQ(evalNative(str("x = 1")), -1);
}

}  // namespace
}  // namespace quarix
