// browser as the code generator lays it out must be the record the natives
// read; the addresses a script's url becomes.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cstddef>
#include <string>
#include <vector>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "types/record_offsets.h"
#include "web/browser_record.h"
#include "web/page_address.h"

namespace quarix {
namespace {

struct ExpectedMember {
  const char* name;
  size_t offset;
};

TEST(BrowserClass, TheRecordIsTheCompiledLayout) {
  Types types;
  types.beginModule("web");
  types.pushScope();
  types.declareBuiltinTypes();
  types.layoutPendingClasses(true);
  const TypeDescriptor* owner = types.findClass("browser");
  ASSERT_NE(owner, nullptr);
  const ExpectedMember expected[] = {
      {"agent", offsetof(BrowserRecord, agent)},
      {"url", offsetof(BrowserRecord, url)},
      {"state", offsetof(BrowserRecord, state)},
      {"status", offsetof(BrowserRecord, status)},
      {"TAB", offsetof(BrowserRecord, page)},
      {"TEXTURE_CACHE_ENTRY", offsetof(BrowserRecord, slot)},
      {"OLD_SIZE", offsetof(BrowserRecord, oldSize)},
      {"HAS_FOCUS", offsetof(BrowserRecord, hasFocus)},
  };
  test::expectOwnRecordMembers(owner, expected);
  EXPECT_EQ(types.typeSize(owner->code), sizeof(BrowserRecord));
}

TEST(PageAddress, SchemesAreKeptAndPathsAnchored) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"", ""},
      {"http://127.0.0.1:8000/a b.html", "http://127.0.0.1:8000/a b.html"},
      {"about:blank", "about:blank"},
      {"data:text/html,<p>x</p>", "data:text/html,<p>x</p>"},
      {"file:///tmp/x.html", "file:///tmp/x.html"},
      {"/srv/pages/index.html", "/srv/pages/index.html"},
      // Relative paths, also ones whose first part holds a colon later on.
      {"page.html", "/work/site/page.html"},
      {"pages/caf\xc3\xa9.html", "/work/site/pages/caf\xc3\xa9.html"},
      {"a/b:c.html", "/work/site/a/b:c.html"},
      // One letter before the colon is a drive name, not a scheme.
      {"c:page.html", "/work/site/c:page.html"},
      {"1http://x", "/work/site/1http://x"},
  };
  for (const Case& c : cases) EXPECT_EQ(pageAddress(c.text, "/work/site"), c.expected) << c.text;
  EXPECT_EQ(pageAddress("page.html", "/"), "/page.html");
  EXPECT_EQ(pageAddress("page.html", ""), "page.html");
}

}  // namespace
}  // namespace quarix
