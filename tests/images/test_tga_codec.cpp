// TGA decoding against ImageMagick's decode of its own files, hand-made
// headers, and the writer's output read back by netpbm's tgatoppm.
#include "image_test_support.h"
#include "images/codecs/codecs.h"

namespace quarix::test {
namespace {

class TgaFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(TgaFixture, MatchesTheMakersDecode) {
  // Each name stands for two fixtures: the .tga file and, with .pam added to its full name, the
  // reference pixels.
  const std::string name = std::string(GetParam()) + ".tga";
  const std::string bytes = fixture(name);
  ImagePtr image(decodeTga(bytesOf(bytes), bytes.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  // Alpha takes part in the comparison only when the decoder reports an image that has it.
  const bool alpha = image->type == kImageRgba;
  EXPECT_EQ(compareWith(parseNetpbm(fixture(name + ".pam")), pictureOf(*image), alpha), "");
}

// True colour, run-length coded, with alpha, grey, colour-mapped.
INSTANTIATE_TEST_SUITE_P(Files, TgaFixture,
                         ::testing::Values("small-24", "small-rle", "small-32", "small-grey", "small-mapped"));

std::string tgaHeader(int type, int width, int height, int depth, int descriptor, int mapType = 0,
                      int mapLength = 0, int mapBits = 0) {
  // Starts from 18 zero bytes, the fixed size of a TGA header. The fields not set below, such as
  // the length of the image ID and the origin, stay 0, so a colour map or pixels can follow
  // directly.
  std::string h(18, '\0');
  h[1] = static_cast<char>(mapType);
  h[2] = static_cast<char>(type);
  // Two-byte fields are stored low byte first: a map length of 300 becomes 0x2C, 0x01.
  h[5] = static_cast<char>(mapLength & 0xFF);
  h[6] = static_cast<char>(mapLength >> 8);
  h[7] = static_cast<char>(mapBits);
  h[12] = static_cast<char>(width & 0xFF);
  h[13] = static_cast<char>(width >> 8);
  h[14] = static_cast<char>(height & 0xFF);
  h[15] = static_cast<char>(height >> 8);
  h[16] = static_cast<char>(depth);
  // Bit 0x20 says that the top row comes first, bit 0x10 that pixels run from right to left. With
  // both clear, the file has the bottom-up order of an Image.
  h[17] = static_cast<char>(descriptor);
  return h;
}

std::vector<uint8_t> decodeBytes(const std::string& file) {
  ImagePtr image(decodeTga(bytesOf(file), file.size(), 0, 0));
  // A refused file becomes an empty vector. The refusal cases rely on this, as a decoded image has
  // at least one pixel.
  if (image == nullptr) return {};
  return bytesOfImage(*image);
}

TEST(TgaDecode, HandMadeFiles) {
  // Pixels are stored blue, green, red, so 1 2 3 comes out as 3 2 1. In 0x7FFF each 5-bit sample
  // is 31, and 31 << 3 is 0xF8. The map holds 0x7C00, red, and 0x03E0, green, and the indices 1, 0
  // pick green first. Packet byte 0x82 is a run of 2 + 1 = 3 pixels, 0x01 two raw pixels, and 0x85
  // a run of six of which only one still fits.
  struct Case {
    // Pixel data with zero bytes needs the explicit length given to std::string, which would
    // otherwise stop at the first zero.
    std::string file;
    std::vector<uint8_t> bytes;  // in memory order, bottom row first
    const char* why;
  } cases[] = {
      {tgaHeader(2, 1, 1, 16, 0) + std::string("\xFF\x7F", 2), {0xF8, 0xF8, 0xF8}, "16 bits 0x7FFF"},
      {tgaHeader(2, 1, 2, 24, 0x20) + std::string("\x01\x02\x03\x04\x05\x06", 6), {6, 5, 4, 3, 2, 1},
       "top-down rows are turned upright"},
      {tgaHeader(2, 2, 1, 24, 0x10) + std::string("\x01\x02\x03\x04\x05\x06", 6), {6, 5, 4, 3, 2, 1},
       "right-to-left rows are mirrored"},
      {tgaHeader(1, 2, 1, 8, 0, 1, 2, 16) + std::string("\x00\x7C\xE0\x03", 4) + std::string("\x01\x00", 2),
       {0, 0xF8, 0, 0xF8, 0, 0}, "a 16-bit colour map is skipped by its own size and used"},
      {tgaHeader(1, 2, 1, 8, 0) + std::string("\x10\x20", 2), {0x10, 0x10, 0x10, 0x20, 0x20, 0x20},
       "one channel without a map (older writers) reads as grey"},
      {tgaHeader(10, 3, 1, 24, 0) + std::string("\x82\x01\x02\x03", 4), {3, 2, 1, 3, 2, 1, 3, 2, 1},
       "a run packet"},
      {tgaHeader(10, 3, 1, 24, 0) + std::string("\x01\x01\x02\x03\x04\x05\x06\x85\x07\x08\x09", 11),
       {3, 2, 1, 6, 5, 4, 9, 8, 7}, "a raw packet, then a run clipped at the end"},
      {tgaHeader(2, 2, 1, 24, 0) + std::string("\x01\x02\x03", 3), {3, 2, 1, 0, 0, 0},
       "a short file leaves the rest black"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeBytes(c.file), c.bytes) << c.why;
}

TEST(TgaDecode, Refusals) {
  LogCapture log;
  // "abc" is enough data for one 24-bit pixel, so what is wrong in those cases lies in the header.
  // The large one would need 65535 x 65535 x 3 = 12884508675 bytes, more than 32 bits can count.
  struct Case {
    std::string file;
    const char* why;
  } cases[] = {
      {tgaHeader(2, 1, 1, 24, 0).substr(0, 17), "header too short"},
      {tgaHeader(4, 1, 1, 24, 0) + "abc", "unknown type"},
      {tgaHeader(2, 0, 1, 24, 0) + "abc", "zero width"},
      {tgaHeader(2, 1, 1, 12, 0) + "abc", "unknown depth"},
      {tgaHeader(1, 1, 1, 8, 0, 1, 300, 24) + "abc", "map longer than 256"},
      {tgaHeader(2, 65535, 65535, 24, 0) + "abc", "too large"},
      {std::string("\x89PNG\r\n\x1a\n") + std::string(30, '\0'), "PNG bytes"},
  };
  for (const Case& c : cases) EXPECT_TRUE(decodeBytes(c.file).empty()) << c.why;
  EXPECT_TRUE(log.has("warning: TGA load, refused image size 65535x65535."));
}

TEST(TgaEncode, WritesWhatTgatoppmReadsBack) {
  QUARIX_REQUIRE_TOOL("tgatoppm");
  TempDir dir;
  const Picture small = parseNetpbm(fixture("small.ppm"));
  for (uint32_t type : {kImageGrey, kImageRgb, kImageBgr, kImageRgba}) {
    ImagePtr image(newImage(type, small.width, small.height));
    for (int32_t y = 0; y < small.height; ++y) {
      for (int32_t x = 0; x < small.width; ++x) {
        const uint8_t* in = small.at(x, y);
        // The picture starts with its top row and the Image with its bottom row, so the rows are
        // turned over here.
        uint8_t* out = image->pixel(x, small.height - 1 - y);
        if (type == kImageGrey) {
          out[0] = in[0];
          continue;
        }
        out[0] = type == kImageBgr ? in[2] : in[0];
        out[1] = in[1];
        out[2] = type == kImageBgr ? in[0] : in[2];
        if (type == kImageRgba) out[3] = 200;
      }
    }
    const std::string file = dir.file("out.tga");
    ASSERT_EQ(encodeTga(file.c_str(), *image), 0) << type;
    const std::string written = readFile(file);
    // Byte 2 is the image type, the same place tgaHeader fills. All the colour types are written
    // as 2, which is true colour without run-length coding.
    EXPECT_EQ(written[2], type == kImageGrey ? 3 : 2) << "grey is written as image type 3";
    const Picture back = parseNetpbm(runCommand("tgatoppm '" + file + "' 2>/dev/null"));
    Picture expected = small;
    if (type == kImageGrey) {
      // Only the red sample went into the grey image, so the reference has to repeat red in green
      // and blue before it can match.
      for (size_t i = 0; i < expected.rgba.size(); i += 4) expected.rgba[i + 1] = expected.rgba[i + 2] = expected.rgba[i];
    }
    EXPECT_EQ(compareWith(expected, back, false), "") << type;
    // The same file also goes through this program's own decoder, so the writer is checked against
    // two independent readers.
    ImagePtr ours(decodeTga(bytesOf(written), written.size(), 0, 0));
    ASSERT_NE(ours, nullptr);
    // Alpha is left out, because the source is a PPM and has nothing to hold the 200 against.
    EXPECT_EQ(compareWith(expected, pictureOf(*ours), false), "") << type;
  }
}

}  // namespace
}  // namespace quarix::test
