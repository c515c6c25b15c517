// A dialog's filter text as scripts write it, read into description and
// pattern pairs.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_dialog_filter.h"

namespace quarix::platform {
namespace {

// "description:pattern,pattern|..." for a compact table.
std::string shown(std::string_view text) {
  std::string result;
  for (const FileDialogFilter& filter : parseFileDialogFilter(text)) {
    if (!result.empty()) result += '|';
    result += filter.description + ':';
    for (size_t i = 0; i < filter.patterns.size(); ++i) result += (i ? "," : "") + filter.patterns[i];
  }
  return result;
}

TEST(FileDialogFilter, PairsOfDescriptionAndPatterns) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Pictures\n*.png;*.jpg\nAll files\n*.*\n", "Pictures:*.png,*.jpg|All files:*"},
      {"Text\n*.txt", "Text:*.txt"},                       // the last line feed may be missing
      {"Pictures", ""},                                    // a description without its patterns
      {"", ""},
      {"Docs\n *.doc ; ;*.txt;\n", "Docs:*.doc,*.txt"},    // blanks and empty items
      {"None\n\nText\n*.txt\n", "Text:*.txt"},             // a pair without patterns, then one with
      {"Text\r\n*.txt\r\n", "Text:*.txt"},                 // lines ended the Windows way
      {"Some\n*.png;*.*\n", "Some:*.png,*"},               // "*.*" is every file, dot or not
      {"Odd\n*.a\nleft over\n", "Odd:*.a"},
  };
  for (const auto& row : cases) EXPECT_EQ(shown(row.text), row.expected) << row.text;
}

}  // namespace
}  // namespace quarix::platform
