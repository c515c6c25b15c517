/*
 * Exercises the natives that move script strings to and from disk and those that take paths apart.
 * Each test has its own temporary directory, and the tests use readFile and writeFile to look at
 * or prepare the raw bytes, so an encoding error that cancels out in a round trip still shows. A
 * refused save returns false, and a failed load returns null.
 */
#include "objects/files/file_natives.h"

#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "test_helpers.h"

namespace quarix {
namespace {

using test::readFile;
using test::str;
using test::utf8;
using test::writeFile;

class FileNativesTest : public ::testing::Test {
protected:
  void SetUp() override { gcInit(); }
  test::TempDir dir;
  ScriptString* path(const char* name) { return str(dir.file(name).c_str()); }
};

TEST_F(FileNativesTest, SaveAndLoadUtf8) {
  ASSERT_TRUE(saveString(str("h\xC3\xA9llo"), path("a.txt")));
  // Four ASCII letters and a two-byte é make 6 bytes, so no byte order mark was written.
  EXPECT_EQ(readFile(dir.file("a.txt")).size(), 6u);
  EXPECT_EQ(utf8(loadString(path("a.txt"))), "h\xC3\xA9llo");
  ASSERT_TRUE(saveString(nullptr, path("empty.txt")));
  EXPECT_EQ(readFile(dir.file("empty.txt")), "");
  EXPECT_FALSE(saveString(str("x"), path("missing/dir/a.txt")));
  EXPECT_FALSE(saveString(str("x"), nullptr));
}

TEST_F(FileNativesTest, LoadReadsAfreshAndSkipsTheMark) {
  writeFile(dir.file("b.txt"), "\xEF\xBB\xBFone");
  EXPECT_EQ(utf8(loadString(path("b.txt"))), "one");
  writeFile(dir.file("b.txt"), "two");
  EXPECT_EQ(utf8(loadString(path("b.txt"))), "two") << "the cache entry is removed before each load";
  EXPECT_EQ(loadString(path("nothing.txt")), nullptr);
  EXPECT_EQ(loadString(nullptr), nullptr);
}

TEST_F(FileNativesTest, UnicodeFiles) {
  ASSERT_TRUE(saveUnicodeString(str("ab"), path("u.txt")));
  // The length is passed because the text contains zero bytes, at which a plain literal would end.
  // The units are little-endian and carry no mark.
  EXPECT_EQ(readFile(dir.file("u.txt")), std::string("a\0b\0", 4));
  EXPECT_EQ(utf8(loadUnicodeString(path("u.txt"))), "ab");
  writeFile(dir.file("le.txt"), std::string("\xFF\xFEh\0i\0", 6));
  EXPECT_EQ(utf8(loadUnicodeString(path("le.txt"))), "hi");
  writeFile(dir.file("be.txt"), std::string("\xFE\xFF\0h\0i", 6));
  EXPECT_EQ(utf8(loadUnicodeString(path("be.txt"))), "hi") << "FFFE marks byte-swapped units";
}

TEST_F(FileNativesTest, BinaryStrings) {
  // The script string is base64 text, and the file receives the decoded bytes.
  ASSERT_TRUE(saveBinaryString(str("aGk="), path("bin")));
  EXPECT_EQ(readFile(dir.file("bin")), "hi");
  EXPECT_TRUE(saveBinaryString(str("!!"), path("none"))) << "nothing decoded: true, nothing written";
  EXPECT_EQ(readFile(dir.file("none")), "");
}

// Only '/' separates parts, so a backslash stays in the name. The extension starts at the last dot
// of the last part, dot included: "a/b.tar.gz" gives ".gz", but the dot in "a.b/c" belongs to the
// directory and gives nothing.
TEST_F(FileNativesTest, PathParts) {
  struct Row {
    ScriptString* (*native)(const ScriptString*);
    const char* path;
    const char* expected;
  } rows[] = {
      {pathBasename, "a/b/c.txt", "c.txt"}, {pathBasename, "a/", ""},        {pathBasename, "a\\b", "a\\b"},
      {pathDirname, "a/b/c.txt", "a/b"},    {pathDirname, "c.txt", ""},      {pathDirname, "/c.txt", ""},
      {pathExtension, "a/b.tar.gz", ".gz"}, {pathExtension, "a.b/c", ""},    {pathExtension, "", ""},
      {pathBasename, "", ""},               {pathFullpath, "/x/./y/../z", "/x/z"},
  };
  for (const Row& row : rows) EXPECT_EQ(utf8(row.native(str(row.path))), row.expected) << row.path;
}

}  // namespace
}  // namespace quarix
