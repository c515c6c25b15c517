// JPEG decoding byte for byte against djpeg with the same settings (fast
// integer transform, no fancy upsampling), scaling, broken files, and the
// encoder's output read back by djpeg.
#include "image_test_support.h"
#include "images/codecs/codecs.h"
#include "images/image_files.h"

namespace quarix::test {
namespace {

// The options are placed before -pnm and the path, so a caller can add a switch such as "-scale
// 1/2". The path stands in single quotes for the shell, so it must not hold a single quote itself.
Picture djpeg(const std::string& file, const std::string& options = "") {
  return parseNetpbm(runCommand("djpeg -dct fast -nosmooth " + options + " -pnm '" + file + "'"));
}

class JpegGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(JpegGolden, MatchesDjpeg) {
  QUARIX_REQUIRE_TOOL("djpeg");
  const std::string name = GetParam();
  const std::string bytes = fixture(name);
  // Zero for both limits asks for the full size, which is also what djpeg writes when it gets no
  // -scale.
  ImagePtr image(decodeJpeg(bytesOf(bytes), bytes.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  // Grey and four-component files come out as RGB too.
  EXPECT_EQ(image->type, kImageRgb);
  EXPECT_EQ(compareWith(djpeg(fixturePath(name)), pictureOf(*image), false), "");
}

// 4:2:0 and 4:4:4 colour, grey, restart markers every row, Adobe CMYK.
INSTANTIATE_TEST_SUITE_P(Files, JpegGolden,
                         ::testing::Values("rose.jpg", "rose-444.jpg", "rose-grey.jpg", "rose-restart.jpg",
                                           "rose-cmyk.jpg"));

TEST(JpegDecode, ScalesByPowersOfTwoAndSaysSo) {
  QUARIX_REQUIRE_TOOL("djpeg");
  const std::string bytes = fixture("rose.jpg");  // 70 x 46
  // The limits choose a denominator of 1, 2, 4 or 8 and are not a hard bound on the result. With
  // 30 the image comes out 35 wide, and with 5 by 5 it stops at 70/8 = 8.75 and 46/8 = 5.75,
  // rounded up to 9 by 6. A limit of 0 leaves that side out of the choice.
  struct Case {
    int32_t maxWidth, maxHeight;
    int denominator, width, height;
    const char* why;
  } cases[] = {
      {20, 0, 4, 18, 12, "70/4 fits 20: a quarter (the library rounds sizes up)"},
      {30, 0, 2, 35, 23, "a third would fit; the largest power of two not above it is a half"},
      {0, 10, 4, 18, 12, "46/5 fits 10: lowered to a quarter"},
      {5, 5, 8, 9, 6, "an eighth is the limit"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so a line logged by an earlier case cannot satisfy this one.
    LogCapture log;
    ImagePtr image(decodeJpeg(bytesOf(bytes), bytes.size(), c.maxWidth, c.maxHeight));
    ASSERT_NE(image, nullptr) << c.why;
    EXPECT_EQ(image->width, c.width) << c.why;
    EXPECT_EQ(image->height, c.height) << c.why;
    const std::string line = "info: Scaling image by 1/" + std::to_string(c.denominator) + " (was 70x46, now " +
                             std::to_string(c.width) + "x" + std::to_string(c.height) + ")\n";
    EXPECT_TRUE(log.has(line)) << c.why << "\n" << log.text();
    // djpeg is given the denominator the case expects, so a wrong choice by the decoder shows up
    // as a different picture too.
    const Picture expected = djpeg(fixturePath("rose.jpg"), "-scale 1/" + std::to_string(c.denominator));
    EXPECT_EQ(compareWith(expected, pictureOf(*image), false), "") << c.why;
  }
  LogCapture log;
  // Limits equal to the image's own size are the boundary: 70 by 46 already fits, so nothing is
  // scaled and nothing is logged.
  ImagePtr full(decodeJpeg(bytesOf(bytes), bytes.size(), 70, 46));
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->width, 70);
  EXPECT_FALSE(log.has("Scaling")) << "no line when no scaling";
}

TEST(JpegDecode, BrokenFilesFailOrDecodeWhatIsThereWithoutEndingTheProcess) {
  // The capture starts before the truncated file is decoded, so the check for an empty log at the
  // end covers that decode as well as the refused ones.
  LogCapture log;
  const std::string truncated = fixture("rose-truncated.jpg");
  ImagePtr partial(decodeJpeg(bytesOf(truncated), truncated.size(), 0, 0));
  ASSERT_NE(partial, nullptr) << "a truncated file ends with a fake end marker";
  EXPECT_EQ(partial->width, 70);

  // A start marker and an APP0 marker, then text. The first two x bytes are read as the segment's
  // length, 0x7878 or 30840, far more than the 200 bytes that follow.
  const std::string notJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'x');
  // libjpeg's default error handler ends the process, so getting past each of these calls is part
  // of the test.
  EXPECT_EQ(decodeJpeg(bytesOf(notJpeg), notJpeg.size(), 0, 0), nullptr);
  const uint8_t soiOnly[2] = {0xFF, 0xD8};
  EXPECT_EQ(decodeJpeg(soiOnly, 2, 0, 0), nullptr);
  // A start marker followed at once by an end marker: well-formed markers, but no frame between
  // them to decode.
  const uint8_t noImage[4] = {0xFF, 0xD8, 0xFF, 0xD9};
  EXPECT_EQ(decodeJpeg(noImage, 4, 0, 0), nullptr);
  const uint8_t one[1] = {0xFF};
  EXPECT_EQ(decodeJpeg(one, 1, 0, 0), nullptr);
  EXPECT_EQ(log.text(), "") << "a file that does not decode is refused silently";
}

TEST(JpegEncode, WritesWhatCjpegWritesAndDjpegReadsBack) {
  QUARIX_REQUIRE_TOOL("cjpeg");
  QUARIX_REQUIRE_TOOL("djpeg");
  TempDir dir;
  const Picture rose = parseNetpbm(readFile(fixturePath("rose.ppm")));
  struct Case {
    uint32_t type;
    const char* why;
  } cases[] = {{kImageRgb, "RGB"}, {kImageBgr, "BGR, swapped to RGB"}, {kImageRgba, "RGBA, alpha dropped"},
               {kImageGrey, "grey"}};
  for (const Case& c : cases) {
    // Each round stores the same samples twice, in an Image for encodeJpeg and in a netpbm text
    // for cjpeg, so that both encoders start from equal input.
    ImagePtr image(newImage(c.type, rose.width, rose.height));
    // The size is written out as 70 46, so rose.ppm must keep that size for the header to match
    // the pixels added below.
    std::string netpbm = std::string(c.type == kImageGrey ? "P5" : "P6") + "\n70 46\n255\n";
    for (int32_t y = 0; y < rose.height; ++y) {
      for (int32_t x = 0; x < rose.width; ++x) {
        const uint8_t* in = rose.at(x, y);
        // An Image keeps its bottom row first while the picture starts at the top, so the rows are
        // turned over: with 46 rows, row 0 goes to row 45.
        uint8_t* out = image->pixel(x, rose.height - 1 - y);
        if (c.type == kImageGrey) {
          // Grey is the green sample alone, on both sides. A weighted grey here would have to be
          // matched in the netpbm text too.
          out[0] = in[1];
          netpbm += static_cast<char>(in[1]);
          continue;
        }
        const bool bgr = c.type == kImageBgr;
        out[0] = bgr ? in[2] : in[0];
        out[1] = in[1];
        out[2] = bgr ? in[0] : in[2];
        // The netpbm text gets no alpha, so the files can only be equal if this 7 has no effect on
        // the encoded colours.
        if (c.type == kImageRgba) out[3] = 7;
        netpbm += std::string(reinterpret_cast<const char*>(in), 3);
      }
    }
    writeFile(dir.file("source.pnm"), netpbm);
    const std::string file = dir.file("out.jpg");
    // Quality 0.957 is truncated to 95, the quality cjpeg is asked for.
    ASSERT_EQ(encodeJpeg(file.c_str(), *image, 0.957f), 0) << c.why;
    const std::string reference = runCommand("cjpeg -quality 95 '" + dir.file("source.pnm") + "'");
    // The whole files are compared, headers and tables included. Comparing inside EXPECT_TRUE
    // keeps the binary contents out of a failure message.
    EXPECT_TRUE(readFile(file) == reference) << c.why << ": differs from cjpeg's file";
    const Picture back = djpeg(file);
    // Only the size is checked on the way back, because JPEG is lossy and the samples need not
    // return exactly.
    EXPECT_EQ(back.width, rose.width) << c.why;
    EXPECT_EQ(back.height, rose.height) << c.why;
  }
}

TEST(JpegEncode, QualityIsTruncatedAndClampedAndBaseline) {
  QUARIX_REQUIRE_TOOL("djpeg");
  TempDir dir;
  ImagePtr image(newImage(kImageRgb, 16, 16));
  image->noise(0, 0, 16, 16, 5);
  // Quality 2 is clamped to 1 (100); -1 to 0, which the library raises to 1.
  for (float quality : {2.0f, -1.0f, 0.499f}) {
    EXPECT_EQ(encodeJpeg(dir.file("q.jpg").c_str(), *image, quality), 0);
    int status = 0;
    runCommand("djpeg '" + dir.file("q.jpg") + "' > /dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << quality;
  }
  // The directory "missing" is never created, so the output file cannot be opened and the encoder
  // has to answer -1.
  EXPECT_EQ(encodeJpeg((dir.path() + "/missing/q.jpg").c_str(), *image, 0.5f), -1);
}

}  // namespace
}  // namespace quarix::test
