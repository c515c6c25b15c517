// Shape files loaded by name through the file cache: which names are shape
// files, and the log line of each way a load fails.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../common/temp_dir.h"
#include "shape_file_writer.h"
#include "shapes/shape_file_loading.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {
namespace {

// loadShapeFile takes a UTF-16 name, while the temp directory and the expected log lines use UTF-8
// strings, so a path is converted only at the call.
std::u16string wide(const std::string& text) { return detail::pathFromUtf8(text); }

// The string is built from an iterator range, so zero bytes inside the file's binary data are
// written like the others.
void writeBytes(const std::string& path, const test::Bytes& bytes) {
  test::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

TEST(ShapeFileLoading, ShapeFileNames) {
  struct Case {
    const char16_t* name;
    bool shape;
  };
  // The last extension decides, whatever its case. A dot in a directory name does not count, nor
  // does an earlier one in the file name, and ".b2" shows that the start of an extension is not
  // enough.
  const Case cases[] = {
      {u"logo.b2d", true},       {u"logo.bz2", true},         {u"LOGO.BZ2", true},
      {u"dir/logo.B2d", true},   {u"logo.png", false},        {u"logo", false},
      {u"logo.b2d.png", false},  {u"shapes.b2d/logo", false}, {u"", false},
      {u"logo.b2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(detail::pathToUtf8(c.name));
    EXPECT_EQ(isShapeFileName(c.name), c.shape);
  }
}

class ShapeFileLoadingTest : public ::testing::Test {
protected:
  // The log is written inside the temp directory, and TearDown points the logger away while dir
  // still exists, since members are destroyed after it.
  void SetUp() override { setLogFilePath(dir.file("log")); }
  void TearDown() override { setLogFilePath(""); }
  std::string log() const { return test::readFile(dir.file("log")); }

  test::TempDir dir;
};

TEST_F(ShapeFileLoadingTest, AFileIsReadWhateverTheCaseOfItsExtension) {
  const std::string path = dir.file("square.BZ2");
  writeBytes(path, test::shapeFile(test::ShapeStream().moveTo(0, 0).lineTo(4, 0).lineTo(4, 4).draw().end(),
                                   test::kBzip2Body));
  const std::optional<ShapeFileDrawing> drawing = loadShapeFile(wide(path));
  ASSERT_TRUE(drawing.has_value());
  ASSERT_EQ(drawing->draws.size(), 1u);
  // One move and two lines make the three commands; the draw that ends them is not counted.
  EXPECT_EQ(drawing->draws[0].commands.size(), 3u);
  EXPECT_EQ(log(), "");
}

TEST_F(ShapeFileLoadingTest, EachFailureIsLoggedWithTheName) {
  const test::Bytes good = test::shapeFile(test::ShapeStream().moveTo(0, 0).lineTo(1, 1).draw().end());
  struct Case {
    const char* file;
    test::Bytes bytes;
    const char* logged;
  };
  // The '@' in each expected line is replaced by the full path before the comparison.
  const Case cases[] = {
      {"missing.b2d", {}, "shape: cannot load '@'"},
      {"short.b2d", test::Bytes(good.begin(), good.begin() + 5), "shape: cannot read '@': Read past EOF"},
      {"cut.b2d", test::Bytes(good.begin(), good.end() - 1), "shape: cannot read '@': Read past EOF"},
      {"other.b2d", test::shapeFileAround({0}, 0, 17, 0x12345678u), "shape: '@' is not a shape file"},
      {"packed.b2d", test::shapeFileAround({9, 9, 9}, 1, 19), "shape: cannot uncompress '@'"},
      {"nan.b2d", test::shapeFile(test::ShapeStream().moveTo(0, std::nanf("")).end()),
       "shape: cannot read '@': Not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.file(c.file);
    // This file must not exist for the load itself to fail; an empty one would be another case.
    if (std::string(c.file) != "missing.b2d") writeBytes(path, c.bytes);
    // All cases append to one log, so only the text after this size belongs to the current case.
    const size_t before = log().size();
    EXPECT_FALSE(loadShapeFile(wide(path)).has_value());
    std::string expected = c.logged;
    expected.replace(expected.find('@'), 1, path);
    EXPECT_NE(log().substr(before).find(expected), std::string::npos) << log().substr(before);
  }
}

}  // namespace
}  // namespace quarix
