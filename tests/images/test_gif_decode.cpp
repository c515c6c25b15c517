// GIF decoding: files made by ImageMagick against its own decode, and
// hand-made files for block walking, frames, local tables and refusals.
#include "image_test_support.h"
#include "images/codecs/codecs.h"

namespace quarix::test {
namespace {

class GifFixture : public ::testing::TestWithParam<const char*> {};

// The base name "small" reads small.gif, and small.gif.pam for the expected pixels, because name
// already ends in .gif when .pam is added. Each name in the list below needs both files.
TEST_P(GifFixture, MatchesTheMakersDecode) {
  const std::string name = std::string(GetParam()) + ".gif";
  const std::string bytes = fixture(name);
  ImagePtr image(decodeGif(bytesOf(bytes), bytes.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  const bool alpha = image->type == kImageRgba;
  Picture expected = parseNetpbm(fixture(name + ".pam"));
  // Transparent pixels are all zero here; the maker keeps their colour.
  if (alpha) {
    for (size_t i = 0; i < expected.rgba.size(); i += 4) {
      if (expected.rgba[i + 3] == 0) expected.rgba[i] = expected.rgba[i + 1] = expected.rgba[i + 2] = 0;
    }
  }
  EXPECT_EQ(compareWith(expected, pictureOf(*image), alpha), "");
}

// Plain, interlaced, a comment full of commas before the picture, and a
// transparent colour.
INSTANTIATE_TEST_SUITE_P(Files, GifFixture,
                         ::testing::Values("small", "small-interlaced", "small-comment", "small-transparent"));

// The test above takes its alpha flag from the decoded image itself, so it does not settle which
// type is right. This one pins the type to RGBA.
TEST(GifFixtures, TransparentFileIsRgbaWithClearPixels) {
  const std::string bytes = fixture("small-transparent.gif");
  ImagePtr image(decodeGif(bytesOf(bytes), bytes.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->type, kImageRgba);
}

// Builds GIF files; pixel data is coded as literal LZW codes with a clear
// code often enough that the code size never grows.
class GifBuilder {
public:
  // Writes the header and screen descriptor, so it has to come first; the chained calls then
  // append in file order. The flag byte holds 0x80 for "table present" plus bits - 1: two colours
  // give bits 1 and 0x80, four give bits 2 and 0x81. An empty table gives 0 and no table bytes.
  GifBuilder(int width, int height, const std::vector<uint32_t>& globalTable) {
    bytes_ = "GIF89a";
    put16(width);
    put16(height);
    const int bits = tableBits(globalTable.size());
    bytes_ += static_cast<char>(globalTable.empty() ? 0 : (0x80 | (bits - 1)));
    bytes_ += '\0';
    bytes_ += '\0';
    putTable(globalTable, bits);
  }

  GifBuilder& comment(const std::string& text) {
    bytes_ += "\x21\xFE";
    // The length is a single byte and the text goes out as one sub-block, so text may hold at most
    // 255 bytes.
    bytes_ += static_cast<char>(text.size());
    bytes_ += text;
    bytes_ += '\0';
    return *this;
  }

  // Has to be called right before the frame it applies to, since a graphic control extension
  // governs the picture that follows it.
  GifBuilder& transparent(int index) {
    // The explicit length 6 is needed: the literal holds zero bytes, and without a length the
    // string would end at the first of them.
    bytes_ += std::string("\x21\xF9\x04\x01\x00\x00", 6);
    bytes_ += static_cast<char>(index);
    bytes_ += '\0';
    return *this;
  }

  // Nothing is checked here, so a test can write a frame that leaves the screen or has an invalid
  // code size. Indices must stay below 1 << minimumCodeSize, or they would be read as the clear
  // code, the end code or something later.
  GifBuilder& frame(int left, int top, int width, int height, const std::vector<uint32_t>& localTable,
                    const std::vector<int>& indices, int minimumCodeSize = 2) {
    bytes_ += ',';
    put16(left);
    put16(top);
    put16(width);
    put16(height);
    const int bits = tableBits(localTable.size());
    bytes_ += static_cast<char>(localTable.empty() ? 0 : (0x80 | (bits - 1)));
    putTable(localTable, bits);
    bytes_ += static_cast<char>(minimumCodeSize);
    putCodes(indices, minimumCodeSize);
    return *this;
  }

  // Returns a copy with the trailer byte added; the builder itself stays without one.
  std::string done() { return bytes_ + ";"; }

private:
  // Gives the smallest number of bits, at least 1, whose table holds count colours: 2 colours give
  // 1, 3 and 4 give 2. GIF tables can only have power-of-two sizes.
  static int tableBits(size_t count) {
    int bits = 1;
    while ((1u << bits) < count) ++bits;
    return bits;
  }
  void put16(int v) {
    bytes_ += static_cast<char>(v & 0xFF);
    bytes_ += static_cast<char>((v >> 8) & 0xFF);
  }
  void putTable(const std::vector<uint32_t>& table, int bits) {
    if (table.empty()) return;
    // Writes the full 1 << bits entries the flag byte promised, padding with black. A shorter
    // table would make a reader take the following bytes as colours.
    for (size_t i = 0; i < (1u << bits); ++i) {
      const uint32_t rgb = i < table.size() ? table[i] : 0;
      bytes_ += static_cast<char>(rgb >> 16);
      bytes_ += static_cast<char>((rgb >> 8) & 0xFF);
      bytes_ += static_cast<char>(rgb & 0xFF);
    }
  }
  void putCodes(const std::vector<int>& indices, int m) {
    const int size = m + 1;
    const int clear = 1 << m;
    // After a clear the first code adds no table entry and each later one adds one. With m = 2 the
    // codes are 3 bits wide and the first free code is 6; two indices per clear add only that
    // entry, so the table never reaches 8, where the width would grow to 4.
    const size_t perClear = static_cast<size_t>(m > 1 ? (1 << m) - 2 : 1);
    std::string data;
    uint32_t buffer = 0;
    int count = 0;
    // Packs codes from the lowest bit up, as GIF requires. With m = 2 the indices {1, 0} become
    // the codes 4, 1, 0, 5 and the bytes 0x0C, 0x0A. Fewer than 8 bits are left over between
    // calls, so the 32-bit buffer cannot overflow.
    auto emit = [&](int code) {
      buffer |= static_cast<uint32_t>(code) << count;
      count += size;
      while (count >= 8) {
        data += static_cast<char>(buffer & 0xFF);
        buffer >>= 8;
        count -= 8;
      }
    };
    for (size_t i = 0; i < indices.size(); ++i) {
      if (i % perClear == 0) emit(clear);
      emit(indices[i]);
    }
    emit(clear + 1);
    if (count > 0) data += static_cast<char>(buffer & 0xFF);
    // A sub-block's length is one byte, so the data is cut into pieces of at most 255; the zero
    // written after the loop ends the chain.
    for (size_t at = 0; at < data.size(); at += 255) {
      const std::string block = data.substr(at, 255);
      bytes_ += static_cast<char>(block.size());
      bytes_ += block;
    }
    bytes_ += '\0';
  }

  std::string bytes_;
};

// Row 0 of an Image is the bottom one, so the rows are walked backwards to let tests write their
// expected bytes from the top down.
std::vector<uint8_t> topRowsOf(const Image& image) {
  std::vector<uint8_t> rows;
  for (int32_t y = image.height - 1; y >= 0; --y) rows.insert(rows.end(), image.row(y), image.row(y) + image.rowBytes());
  return rows;
}

// A comma is also the byte that introduces a picture, so a reader that searched for the next comma
// would start inside the comment. Indices {1, 0} must give green, then red.
TEST(GifDecode, CommaInsideACommentIsNotThePicture) {
  const std::string file = GifBuilder(2, 1, {0xFF0000, 0x00FF00})
                               .comment("a, b , c,")
                               .frame(0, 0, 2, 1, {}, {1, 0})
                               .done();
  ImagePtr image(decodeGif(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(topRowsOf(*image), (std::vector<uint8_t>{0, 255, 0, 255, 0, 0}));
}

TEST(GifDecode, OffsetFrameWithLocalTableLandsInItsRectangle) {
  // 4 x 3 screen without a global table; a 2 x 2 frame at (1, 1).
  const std::string file =
      GifBuilder(4, 3, {}).frame(1, 1, 2, 2, {0x102030, 0x405060}, {0, 1, 1, 0}).done();
  ImagePtr image(decodeGif(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width, 4);
  const std::vector<uint8_t> k = {0, 0, 0};
  const std::vector<uint8_t> a = {0x10, 0x20, 0x30};
  const std::vector<uint8_t> b = {0x40, 0x50, 0x60};
  std::vector<uint8_t> expected;
  for (const auto* p : {&k, &k, &k, &k, &k, &a, &b, &k, &k, &b, &a, &k}) expected.insert(expected.end(), p->begin(), p->end());
  EXPECT_EQ(topRowsOf(*image), expected);
}

// Only the top left pixel of the 3 x 3 frame falls on the 2 x 2 screen, in its bottom right
// corner. That pixel is white and the other three stay black.
TEST(GifDecode, FrameOutsideTheScreenIsClipped) {
  const std::string file = GifBuilder(2, 2, {0xFFFFFF, 0x000000}).frame(1, 1, 3, 3, {}, std::vector<int>(9, 0)).done();
  ImagePtr image(decodeGif(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(topRowsOf(*image), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255}));
}

TEST(GifDecode, TransparentIndexIsFullyClear) {
  const std::string file = GifBuilder(2, 1, {0xFF0000, 0x00FF00}).transparent(1).frame(0, 0, 2, 1, {}, {0, 1}).done();
  ImagePtr image(decodeGif(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->type, kImageRgba);
  EXPECT_EQ(topRowsOf(*image), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 0, 0}));
}

TEST(GifDecode, TruncatedDataLeavesTheRestBlack) {
  std::string file = GifBuilder(8, 1, {0xFFFFFF, 0xFFFFFF}).frame(0, 0, 8, 1, {}, std::vector<int>(8, 1)).done();
  // The eight pixels take 13 codes, 39 bits or 5 bytes. Cutting 4 bytes removes the trailer, the
  // terminator and two data bytes; the 24 bits left hold 8 codes, five of them pixels. Both table
  // colours are white, so black at the end can only be a pixel that was not decoded.
  file.resize(file.size() - 4);  // drops the end of the codes
  ImagePtr image(decodeGif(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixel(0, 0)[0], 255);
  EXPECT_EQ(image->pixel(7, 0)[0], 0);
}

// A break in a later row keeps every row before it whole and that row up to
// the break, in stream order and in interlaced order alike.
TEST(GifDecode, TruncatedDataKeepsTheRowsBeforeTheBreak) {
  struct Case {
    size_t dropped;  // bytes cut from the end of the file
    int wholeRows;   // rows of 4 white pixels that must survive
    const char* why;
  } cases[] = {
      {0, 3, "the whole file"},
      {2, 3, "only the trailer and the data's terminator lost"},
      {4, 2, "the third row broken off"},
  };
  for (const Case& c : cases) {
    std::string file = GifBuilder(4, 3, {0x000000, 0xFFFFFF}).frame(0, 0, 4, 3, {}, std::vector<int>(12, 1)).done();
    // Twelve pixels take 19 codes, 57 bits or 8 bytes. Dropping 2 bytes loses no data. Dropping 4
    // leaves 48 bits, or 16 codes with ten pixels: two whole rows and half of the third, which is
    // between the 8 and 12 tested below.
    file.resize(file.size() - c.dropped);
    ImagePtr image(decodeGif(bytesOf(file), file.size(), 0, 0));
    ASSERT_NE(image, nullptr) << c.why;
    const std::vector<uint8_t> rows = topRowsOf(*image);
    int white = 0;
    for (size_t i = 0; i < rows.size(); i += 3) white += rows[i] == 255 ? 1 : 0;
    for (int y = 0; y < c.wholeRows; ++y) {
      for (int x = 0; x < 4; ++x) EXPECT_EQ(rows[static_cast<size_t>((y * 4 + x) * 3)], 255) << c.why << " at " << x << "," << y;
    }
    if (c.wholeRows < 3) {
      EXPECT_LT(white, 12) << c.why << ": the broken row is not filled";
      EXPECT_GT(white, c.wholeRows * 4) << c.why << ": the broken row keeps its start";
    }
  }
}

TEST(GifDecode, RefusesBadFiles) {
  LogCapture log;
  const std::vector<uint32_t> two = {0, 0xFFFFFF};
  struct Case {
    std::string file;
    const char* why;
  } cases[] = {
      {GifBuilder(2, 1, two).frame(0, 0, 2, 1, {}, {0, 1}, 9).done(), "code size 9"},
      {GifBuilder(2, 1, two).frame(0, 0, 2, 1, {}, {0, 1}, 1).done(), "code size 1"},
      {GifBuilder(2, 1, two).done(), "no picture before the trailer"},
      {GifBuilder(0, 1, two).frame(0, 0, 2, 1, {}, {0, 1}).done(), "zero width"},
      {GifBuilder(65535, 65535, two).frame(0, 0, 2, 1, {}, {0, 1}).done(), "too large"},
      {"GIF90a" + std::string(20, '\0'), "unknown version"},
      {"GIF89a\x01", "too short"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeGif(bytesOf(c.file), c.file.size(), 0, 0), nullptr) << c.why;
  // The capture has to exist before the loop, because the warning is logged while the oversized
  // file is decoded.
  EXPECT_TRUE(log.has("warning: GIF load, refused image size 65535x65535."));
}

}  // namespace
}  // namespace quarix::test
