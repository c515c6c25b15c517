// What a drag offers as scripts see it: type names to format names, which
// type gives the drop text, and the text itself, with file lists decoded to
// local paths and malformed lists refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_encoding.h"
#include "window/drop_data.h"

namespace quarix {
namespace {

// Feeds literal type names and byte strings to the drop functions and compares the results with
// tables of expected values. The helper views the characters of a string without copying them, so
// the string must outlive the call that reads the span. Offered names first become DropType
// values, these decide which entry supplies the drop text, and dropTextOf or pathsOfUriList then
// turns that entry's raw bytes into text or paths.
std::span<const uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(DropData, TypeNamesAndFormatNames) {
  struct Row {
    const char* name;
    DropType type;
  };
  // Capitals make no difference in the charset row, but the name must otherwise match whole: one
  // trailing blank, or text/plain without its charset, gives Other.
  const Row rows[] = {
      {"UTF8_STRING", DropType::UnicodeText}, {"text/plain;charset=utf-8", DropType::UnicodeText},
      {"TEXT/PLAIN;CHARSET=UTF-8", DropType::UnicodeText}, {"STRING", DropType::Text},
      {"text/uri-list", DropType::Files},     {"text/plain", DropType::Other},
      {"text/plain;charset=utf-8 ", DropType::Other}, {"", DropType::Other},
  };
  for (const Row& row : rows) EXPECT_EQ(dropTypeOfName(row.name), row.type) << row.name;
  // Other has no format name and the second UnicodeText is a repeat, so these five types give
  // three names.
  const std::vector<DropType> offered = {DropType::Files, DropType::Other, DropType::UnicodeText, DropType::Text,
                                         DropType::UnicodeText};
  const std::vector<std::u16string> names = dropFormatNames(offered);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Files", u"Unicode Text", u"Text"}))
      << "in the source's order, each name once";
}

TEST(DropData, TheDropTextComesFromUnicodeThenTextThenFiles) {
  struct Row {
    const char* reason;
    std::vector<DropType> offered;
    // An index into offered, not a type: for Files, Text, UnicodeText the answer is 2, the place
    // of UnicodeText. -1 means that no entry can give a text.
    int source;
  };
  const Row rows[] = {
      {"files and both texts", {DropType::Files, DropType::Text, DropType::UnicodeText}, 2},
      {"files and text", {DropType::Files, DropType::Text}, 1},
      {"files only", {DropType::Other, DropType::Files}, 1},
      {"nothing known", {DropType::Other}, -1},
      {"nothing at all", {}, -1},
  };
  for (const Row& row : rows) EXPECT_EQ(dropTextSource(row.offered), row.source) << row.reason;
}

TEST(DropData, TextsAreDecodedByTheirType) {
  std::u16string text;
  // The explicit length of 8 keeps the final NUL in the input; a view made from the bare literal
  // would end before it.
  ASSERT_TRUE(dropTextOf(DropType::UnicodeText, bytes(std::string_view("h\xC3\xA9llo\n\0", 8)), text));
  EXPECT_EQ(text, u"h\u00E9llo\n") << "UTF-8, a sender's terminator left off";
  // A lone E9 byte is not valid UTF-8, so this passes only if Text is decoded differently from
  // UnicodeText.
  ASSERT_TRUE(dropTextOf(DropType::Text, bytes("caf\xE9"), text));
  EXPECT_EQ(text, u"caf\u00E9") << "STRING is Latin-1";
  ASSERT_TRUE(dropTextOf(DropType::Files, bytes("file:///tmp/a%20b\r\nfile://localhost/etc/x\r\n"), text));
  EXPECT_EQ(text, u"/tmp/a b\n/etc/x");
}

TEST(DropData, UriListsGiveLocalPathsOnly) {
  struct Row {
    const char* reason;
    std::string list;
    bool ok;
    std::vector<std::string> paths;
  };
  // A line that names no local file is skipped and the list still succeeds, while a broken escape
  // or a NUL inside a line fails the whole list. A NUL at the very end, counted in by the length
  // of 12, is accepted.
  const Row rows[] = {
      {"LF endings and a comment", "# from a file manager\nfile:///a\nfile:///b%2Fc\n", true, {"/a", "/b/c"}},
      {"no line end at all", "file:///only", true, {"/only"}},
      {"the short form", "file:/short", true, {"/short"}},
      {"another host is not this machine's file", "file://elsewhere/x\nfile:///y", true, {"/y"}},
      {"other schemes are no files", "http://example.com/x\nfile:///z", true, {"/z"}},
      {"a host without a path", "file://host", true, {}},
      {"UTF-8 escapes", "file:///caf%C3%A9", true, {"/caf\xC3\xA9"}},
      {"a trailing terminator", std::string("file:///t\r\n\0", 12), true, {"/t"}},
      {"an escape cut by the end", "file:///x%4", false, {}},
      {"an escape cut by the line end", "file:///x%\nfile:///y", false, {}},
      {"not hexadecimal", "file:///x%zz", false, {}},
      {"an escaped NUL", "file:///x%00y", false, {}},
      {"a NUL inside a line", std::string("file:///a\0b", 11), false, {}},
  };
  for (const Row& row : rows) {
    // Starting with an entry shows that the call replaces the contents rather than appending, and
    // that a refused list leaves the vector empty.
    std::vector<std::string> paths = {"left over"};
    EXPECT_EQ(pathsOfUriList(bytes(row.list), paths), row.ok) << row.reason;
    EXPECT_EQ(paths, row.paths) << row.reason;
  }
}

TEST(DropData, AMalformedFileListGivesNoText) {
  std::u16string text = u"before";
  EXPECT_FALSE(dropTextOf(DropType::Files, bytes("file:///ok\nfile:///bad%"), text));
  EXPECT_EQ(text, u"");
}

}  // namespace
}  // namespace quarix
