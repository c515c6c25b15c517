// native_browser as the code generator lays it out must be the record the
// natives read; the texts its on_error carries; the literal a script's text
// becomes inside the page's scripts.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cstddef>
#include <string>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "types/record_offsets.h"
#include "platform/page_host.h"
#include "web/native_browser_page.h"
#include "web/native_browser_record.h"
#include "web/navigate_error_text.h"

namespace quarix {
namespace {

// Compares one built-in class, as the compiler lays it out, with the offsets of its C++ record,
// and checks three text functions against fixed results. The layout test has to build up a whole
// `Types` before it can look the class up, while the text tests call plain functions and need no
// page or window.
struct ExpectedMember {
  const char* name;
  size_t offset;
};

TEST(NativeBrowserClass, TheRecordIsTheCompiledLayout) {
  Types types;
  types.beginModule("web");
  types.pushScope();
  types.declareBuiltinTypes();
  types.layoutPendingClasses(true);
  const TypeDescriptor* owner = types.findClass("native_browser");
  ASSERT_NE(owner, nullptr);
  // The left side is the script's member name and the right side the C++ field; they may differ,
  // as with "TAB" and `page`, but must lie at the same offset.
  const ExpectedMember expected[] = {
      {"agent", offsetof(NativeBrowserRecord, agent)},
      {"url", offsetof(NativeBrowserRecord, url)},
      {"state", offsetof(NativeBrowserRecord, state)},
      {"status", offsetof(NativeBrowserRecord, status)},
      {"OLD_IE_WNDPROC", offsetof(NativeBrowserRecord, oldPageProcedure)},
      {"TAB", offsetof(NativeBrowserRecord, page)},
      {"allow_touch", offsetof(NativeBrowserRecord, allowTouch)},
      {"allow_mouse", offsetof(NativeBrowserRecord, allowMouse)},
      {"current_link", offsetof(NativeBrowserRecord, currentLink)},
      {"margin_top", offsetof(NativeBrowserRecord, marginTop)},
      {"margin_bottom", offsetof(NativeBrowserRecord, marginBottom)},
      {"use_gestures", offsetof(NativeBrowserRecord, useGestures)},
      {"tip_visible", offsetof(NativeBrowserRecord, tipVisible)},
      {"tip_default_mode", offsetof(NativeBrowserRecord, tipDefaultMode)},
      {"tip_size", offsetof(NativeBrowserRecord, tipSize)},
      {"tip_position", offsetof(NativeBrowserRecord, tipPosition)},
  };
  test::expectOwnRecordMembers(owner, expected);
  // Equal offsets say nothing about what follows the last member, so the total size is compared as
  // well.
  EXPECT_EQ(types.typeSize(owner->code), sizeof(NativeBrowserRecord));
}

// A known status gives its number and a sentence; an unlisted one gives the bare "Unknown error",
// without the number, as 416 shows.
TEST(NavigateErrorText, StatusesAndFailures) {
  struct Case {
    int32_t status;
    const char* text;
  };
  const Case statuses[] = {
      {404, "404 The server has not found anything matching the requested URI."},
      {449, "449 The request should be retried after doing the appropriate action."},
      {505, "505 The server does not support, or refuses to support, the HTTP protocol version that was used in the "
            "request message."},
      // Statuses without a text of their own.
      {416, "Unknown error"},
      {200, "Unknown error"},
      {-1, "Unknown error"},
  };
  for (const Case& c : statuses) EXPECT_STREQ(httpStatusErrorText(c.status), c.text) << c.status;

  // A cancelled load (a new navigation replaced it) is no error.
  EXPECT_EQ(loadFailureText(platform::kLoadCancelled), nullptr);
  // The same struct is used again, its status now holding a load failure code; 99 stands for a
  // code outside the named ones.
  const Case failures[] = {
      {platform::kLoadHostNotFound, "The server or proxy was not found."},
      {platform::kLoadConnectFailed, "The attempt to connect to the Internet has failed."},
      {platform::kLoadFailedOther, "Unknown error"},
      {99, "Unknown error"},
  };
  for (const Case& c : failures) EXPECT_STREQ(loadFailureText(c.status), c.text) << c.status;
}

TEST(ScriptLiteral, TextCannotLeaveTheLiteral) {
  struct Case {
    const char* text;
    const char* literal;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\"); alert(1); (\"", "\"\\\"); alert(1); (\\\"\""},
      {"a\\", "\"a\\\\\""},
      {"line\nend\r", "\"line\\u000aend\\u000d\""},
      {"a\xe2\x80\xa8z\xe2\x80\xa9", "\"a\\u2028z\\u2029\""},
      {"</script>", "\"</script>\""},
  };
  for (const Case& c : cases) EXPECT_EQ(scriptLiteral(c.text), c.literal) << c.text;
}

}  // namespace
}  // namespace quarix
