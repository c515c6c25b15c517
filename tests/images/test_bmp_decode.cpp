// BMP decoding: files made by ImageMagick against its own decode, and
// hand-made files for headers, palettes and hostile sizes.
#include <cstring>

#include "image_test_support.h"
#include "images/codecs/codecs.h"

namespace quarix::test {
namespace {

class BmpFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(BmpFixture, MatchesTheMakersDecode) {
  const std::string name = std::string(GetParam()) + ".bmp";
  const std::string bytes = fixture(name);
  ImagePtr image(decodeBmp(bytesOf(bytes), bytes.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  const bool alpha = image->type == kImageRgba;
  // The maker's one-bit file has a black-and-white palette.
  EXPECT_EQ(image->type, name == "small-1.bmp" ? kImageGrey : alpha ? kImageRgba : kImageRgb);
  EXPECT_EQ(compareWith(parseNetpbm(fixture(name + ".pam")), pictureOf(*image), alpha), "");
}

// 1 bit (with its palette), 4 and 8 bits, run-length 8 bits, 24 bits,
// 32 bits with alpha, a 124-byte header before the palette, OS/2 headers.
INSTANTIATE_TEST_SUITE_P(Files, BmpFixture,
                         ::testing::Values("small-1", "small-4", "small-8", "small-rle8", "small-24", "small-32a",
                                           "small-v5-8", "small-os2-24", "small-os2-8"));

void put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, size_t at, uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}

// A Windows bitmap with a 40-byte header, the palette (4 bytes an entry)
// and the pixel bytes.
std::string makeBmp(int32_t width, int32_t height, uint32_t bits, uint32_t compression,
                    const std::vector<uint32_t>& palette, const std::string& pixels) {
  std::string file(54, '\0');
  file[0] = 'B';
  file[1] = 'M';
  for (uint32_t bgr : palette) {
    file += std::string{static_cast<char>(bgr & 0xFF), static_cast<char>((bgr >> 8) & 0xFF),
                        static_cast<char>((bgr >> 16) & 0xFF), 0};
  }
  put32(file, 10, static_cast<uint32_t>(file.size()));
  file += pixels;
  put32(file, 2, static_cast<uint32_t>(file.size()));
  put32(file, 14, 40);
  put32(file, 18, static_cast<uint32_t>(width));
  put32(file, 22, static_cast<uint32_t>(height));
  put16(file, 26, 1);
  put16(file, 28, bits);
  put32(file, 30, compression);
  put32(file, 46, static_cast<uint32_t>(palette.size()));
  return file;
}

std::vector<uint8_t> topRowsOf(const Image& image) {
  std::vector<uint8_t> rows;
  for (int32_t y = image.height - 1; y >= 0; --y) rows.insert(rows.end(), image.row(y), image.row(y) + image.rowBytes());
  return rows;
}

TEST(BmpDecode, TopDownRowsAreTurnedUpright) {
  // 2 x 2, 24 bits, height -2: the first stored row is the top.
  const std::string pixels("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16);
  const std::string file = makeBmp(2, -2, 24, 0, {}, pixels);
  ImagePtr image(decodeBmp(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(topRowsOf(*image), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
}

TEST(BmpDecode, OneBitUsesItsPaletteAndIsOneChannelWhenThatIsGrey) {
  // 3 x 1: bits 1 0 1, palette entries 0 and 1 (0xRRGGBB).
  struct Case {
    std::vector<uint32_t> palette;
    uint32_t type;
    std::vector<uint8_t> pixels;
    const char* why;
  };
  const Case cases[] = {
      {{0x000000, 0xFFFFFF}, kImageGrey, {255, 0, 255}, "black and white"},
      {{0xFFFFFF, 0x000000}, kImageGrey, {0, 255, 0}, "white and black"},
      {{0x404040, 0xC0C0C0}, kImageGrey, {0xC0, 0x40, 0xC0}, "two greys"},
      {{0xFFFFFF}, kImageGrey, {0, 255, 0}, "one entry: the missing one is black"},
      {{0xFF0000, 0x0000FF}, kImageRgb, {0, 0, 255, 255, 0, 0, 0, 0, 255}, "red and blue"},
      {{0x000000, 0xFFFFFE}, kImageRgb, {255, 255, 254, 0, 0, 0, 255, 255, 254}, "one entry not quite grey"},
  };
  for (const Case& c : cases) {
    const std::string file = makeBmp(3, 1, 1, 0, c.palette, std::string("\xA0\0\0\0", 4));
    ImagePtr image(decodeBmp(bytesOf(file), file.size(), 0, 0));
    ASSERT_NE(image, nullptr) << c.why;
    EXPECT_EQ(image->type, c.type) << c.why;
    EXPECT_EQ(bytesOfImage(*image), c.pixels) << c.why;
  }
}

TEST(BmpDecode, ThirtyTwoBitsWithNoAlphaAreOpaque) {
  const std::string file = makeBmp(1, 1, 32, 0, {}, std::string("\x10\x20\x30\x00", 4));
  ImagePtr image(decodeBmp(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(bytesOfImage(*image), (std::vector<uint8_t>{0x30, 0x20, 0x10, 255}));
}

TEST(BmpDecode, ThirtyTwoBitFieldsFollowTheirMasks) {
  // Masks after the 40-byte header: red in the low byte, blue in the third.
  const std::string file = makeBmp(1, 1, 32, 3, {0x0000FF, 0x00FF00, 0xFF0000}, std::string("\x10\x20\x30\x00", 4));
  ImagePtr image(decodeBmp(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(bytesOfImage(*image), (std::vector<uint8_t>{0x10, 0x20, 0x30, 255}));
}

TEST(BmpDecode, ShortPaletteAndIndicesPastItGiveBlack) {
  // 8 bits with two palette entries declared and index 200 used; the
  // file ends in the middle of the second row (its last pixel stays black).
  std::string file = makeBmp(2, 2, 8, 0, {0x00FF00, 0xFFFFFF}, std::string("\x01\xC8\0\0\x01", 5));
  ImagePtr image(decodeBmp(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(bytesOfImage(*image), (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}));
}

TEST(BmpDecode, RunLengthCodesIncludingDeltaAndAbsoluteRuns) {
  // 4 x 3, 8 bits; row 1 is skipped by a delta and stays black.
  const std::string codes(
      "\x02\x01"              // two pixels of 1
      "\x00\x03\x02\x01\x02\x00"  // absolute run 2 1 2 (padded), the last clipped at the row end
      "\x00\x00"              // end of row
      "\x00\x02\x01\x01"      // delta: right 1, up 1 -> row 2, column 1
      "\x01\x02"              // one pixel of 2
      "\x00\x01",             // end of bitmap
      18);
  const std::string file = makeBmp(4, 3, 8, 1, {0x000000, 0x0000FF, 0x00FF00}, codes);
  ImagePtr image(decodeBmp(bytesOf(file), file.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  const std::vector<uint8_t> blue = {0, 0, 255};
  const std::vector<uint8_t> green = {0, 255, 0};
  auto at = [&](int x, int y) { return std::vector<uint8_t>(image->pixel(x, y), image->pixel(x, y) + 3); };
  EXPECT_EQ(at(0, 0), blue);
  EXPECT_EQ(at(1, 0), blue);
  EXPECT_EQ(at(2, 0), green);
  EXPECT_EQ(at(3, 0), blue);
  EXPECT_EQ(at(1, 1), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(at(1, 2), green);
}

TEST(BmpDecode, RefusesWhatItCannotOrMustNotDecode) {
  LogCapture log;
  struct Case {
    std::string file;
    const char* why;
  } cases[] = {
      {makeBmp(-5, 2, 24, 0, {}, std::string(32, '\0')), "negative width"},
      {makeBmp(2, 0, 24, 0, {}, std::string(32, '\0')), "zero height"},
      {makeBmp(100000, 100000, 24, 0, {}, std::string(32, '\0')), "too large"},
      {makeBmp(2, static_cast<int32_t>(0x80000000u), 24, 0, {}, std::string(32, '\0')), "most negative height"},
      {makeBmp(2, 2, 16, 0, {}, std::string(16, '\0')), "16 bits"},
      {makeBmp(2, 2, 24, 4, {}, std::string(16, '\0')), "compressed 24 bits"},
      {std::string("BM") + std::string(20, '\0'), "short header"},
      {std::string(60, 'x'), "not a bitmap"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeBmp(bytesOf(c.file), c.file.size(), 0, 0), nullptr) << c.why;
  EXPECT_TRUE(log.has("warning: BMP load, refused image size -5x2."));
  EXPECT_TRUE(log.has("warning: BMP load, refused image size 100000x100000."));
}

}  // namespace
}  // namespace quarix::test
