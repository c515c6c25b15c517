// PNG decoding against the PngSuite pixel listings (.sng), and the
// decoder's refusals and messages.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "image_test_support.h"
#include "images/codecs/codecs.h"

namespace quarix::test {
namespace {

// The pixels of a .sng listing as a picture.
Picture parseSng(const std::string& text, bool& hasAlpha) {
  Picture picture;
  // Eight bits are assumed unless the listing's header says otherwise.
  int bitDepth = 8;
  std::smatch m;
  if (std::regex_search(text, m, std::regex(R"(width:\s*(\d+);\s*height:\s*(\d+);\s*bitdepth:\s*(\d+))"))) {
    picture.width = std::stoi(m[1]);
    picture.height = std::stoi(m[2]);
    bitDepth = std::stoi(m[3]);
  }
  const bool palette = text.find("using color palette") != std::string::npos;
  const bool colourAlpha = text.find("using color alpha") != std::string::npos;
  const bool greyAlpha = text.find("using grayscale alpha") != std::string::npos;
  // "using color" is also the start of "using color palette" and "using color alpha", so plain
  // colour is what remains once those two are ruled out.
  const bool colour = !palette && !colourAlpha && text.find("using color") != std::string::npos;
  const int channels = palette ? 1 : colourAlpha ? 4 : greyAlpha ? 2 : colour ? 3 : 1;
  std::vector<std::array<int, 4>> entries;
  const size_t plte = text.find("PLTE {");
  if (plte != std::string::npos) {
    const std::string body = text.substr(plte, text.find('}', plte) - plte);
    const std::regex entry(R"(\(\s*(\d+),\s*(\d+),\s*(\d+)\))");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), entry); it != std::sregex_iterator(); ++it) {
      // An entry starts out opaque; the tRNS values below replace the alpha of the leading ones.
      entries.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), 255});
    }
  }
  const size_t trns = text.find("tRNS {");
  // The caller learns from this which image type to expect: any tRNS chunk counts as alpha, even
  // when the samples themselves carry none.
  hasAlpha = colourAlpha || greyAlpha || trns != std::string::npos;
  if (trns != std::string::npos) {
    std::istringstream in(text.substr(trns + 6, text.find('}', trns) - trns - 6));
    int alpha;
    // tRNS may list fewer values than the palette has entries, and the rest then stay at 255.
    // Without a palette there are no entries and nothing is stored.
    for (size_t i = 0; in >> alpha && i < entries.size(); ++i) entries[i][3] = alpha;
  }
  const size_t image = text.find("pixels hex");
  // The ten characters of the keyword are stepped over, or the e in them would be taken for a hex
  // digit by the loop below.
  std::istringstream rows(text.substr(image + 10));
  // Rows are padded to whole bytes, so the bit count is rounded up: 31 pixels of 4 bits make 124
  // bits and take 16 bytes.
  const size_t rowBytes = (static_cast<size_t>(picture.width) * channels * bitDepth + 7) / 8;
  picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  std::string line;
  // y moves on only after a line that held hex digits, so blank lines do not count as rows. The
  // loop also ends when the text does, which leaves the remaining rows at zero.
  for (int32_t y = 0; y < picture.height;) {
    if (!std::getline(rows, line)) break;
    std::string hex;
    for (char c : line) {
      if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    }
    if (hex.empty()) continue;
    std::vector<uint8_t> bytes(rowBytes);
    // Two digits make a byte. The second condition stops at a line that is too short, and the
    // missing bytes stay 0.
    for (size_t i = 0; i < rowBytes && 2 * i + 1 < hex.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    for (int32_t x = 0; x < picture.width; ++x) {
      // The last sample is preset to 255, so three-channel pixels come out opaque without a case
      // of their own.
      int samples[4] = {0, 0, 0, 255};
      for (int c = 0; c < channels; ++c) {
        // The sample's position in the row, counted in bits from its start. This works for packed
        // samples of less than a byte as well as for whole bytes.
        const size_t bit = (static_cast<size_t>(x) * channels + c) * bitDepth;
        int value;
        if (bitDepth == 16) {
          value = bytes[bit / 8];  // the high byte, as the decoder keeps it
        } else {
          // Packed samples start at the high end of the byte. With 2 bits and x = 1, bit is 2, the
          // shift is 8 - 2 - 2 = 4 and the mask is 3, so 0x1B gives 1.
          value = (bytes[bit / 8] >> (8 - bitDepth - bit % 8)) & ((1 << bitDepth) - 1);
        }
        samples[c] = value;
      }
      uint8_t* out = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
      if (palette) {
        for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(entries[static_cast<size_t>(samples[0])][c]);
      } else if (channels <= 2) {
        // Grey samples go in as they are, not stretched to the range 0 to 255: a one-bit sample of
        // 1 stays 1, and the decoder is held to the same value.
        out[0] = out[1] = out[2] = static_cast<uint8_t>(samples[0]);
        out[3] = static_cast<uint8_t>(channels == 2 ? samples[1] : 255);
      } else {
        for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(samples[c]);
      }
    }
    ++y;
  }
  return picture;
}

class PngSuite : public ::testing::TestWithParam<const char*> {};

TEST_P(PngSuite, DecodesAsItsListingSays) {
  const std::string name = GetParam();
  const std::string bytes = fixture(name + ".png");
  bool hasAlpha = false;
  // parseSng sets hasAlpha, so it has to run before the image type is checked below.
  const Picture expected = parseSng(readFile(fixturePath(name + ".sng")), hasAlpha);
  ImagePtr image(decodePng(bytesOf(bytes), bytes.size(), 0, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->type, hasAlpha ? kImageRgba : kImageRgb);
  EXPECT_EQ(compareWith(expected, pictureOf(*image), true), "");
}

// Grey of 1, 2, 4, 8 and 16 bits; colour of 8 and 16; palettes of 1, 4
// and 8 bits with and without transparency; grey and colour with alpha;
// a width that is not a whole number of bytes and an interlaced file.
INSTANTIATE_TEST_SUITE_P(Subset, PngSuite,
                         ::testing::Values("basn0g01", "basn0g02", "basn0g04", "basn0g08", "basn0g16", "basn2c08",
                                           "basn2c16", "basn3p01", "basn3p04", "basn3p08", "basn3p08-trns",
                                           "basn4a08", "basn4a16", "basn6a08", "basn6a16", "basn3p04-31i"));

TEST(PngDecode, RefusesShortAndForeignBytesWithTheirMessages) {
  LogCapture log;
  // Four bytes are the start of a genuine signature but only half of its eight, so the length is
  // what gets refused.
  const uint8_t few[4] = {0x89, 'P', 'N', 'G'};
  EXPECT_EQ(decodePng(few, sizeof few, 0, 0), nullptr);
  // The JPEG file is long enough to pass the length check and reaches the comparison of the
  // signature.
  const std::string jpeg = fixture("rose.jpg");
  EXPECT_EQ(decodePng(bytesOf(jpeg), jpeg.size(), 0, 0), nullptr);
  EXPECT_NE(log.text().find("info: PNG load, too few bytes.\n"), std::string::npos);
  EXPECT_NE(log.text().find("info: PNG load, not signature.\n"), std::string::npos);
}

TEST(PngDecode, TruncatedFileFailsWithLibpngText) {
  LogCapture log;
  const std::string bytes = fixture("basn6a08.png");
  // The cuts fall after the 8-byte signature, inside the header chunk, which ends at byte 33,
  // beyond that chunk, and near the end. The closing IEND chunk takes 12 bytes, so leaving out 20
  // also damages the chunk before it.
  for (size_t length : {size_t{8}, size_t{20}, size_t{60}, bytes.size() - 20}) {
    EXPECT_EQ(decodePng(bytesOf(bytes), length, 0, 0), nullptr) << length;
  }
  EXPECT_NE(log.text().find("info: Fatal PNG error, Read past EOF."), std::string::npos) << log.text();
}

// The most memory this process has had mapped at once, in kB.
long peakMappedKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The seven characters of "VmPeak:" are skipped. stol then passes over the blanks and stops at
    // the unit after the number.
    if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
  }
  // The child asks for a starting value above 0, so a system that does not report the peak makes
  // the test fail instead of passing unmeasured.
  return -1;
}

// A damaged ancillary chunk announcing 2.5 GB (found by the fuzz target):
// libpng would allocate what a chunk announces before reading it. The
// decode runs in a child, whose peak starts at what it has mapped.
TEST(PngDecode, AChunkAnnouncingGigabytesIsNotAllocated) {
  static const uint8_t damaged[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
      0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x03, 0x00, 0x00, 0x00, 0x44, 0xa4, 0x8a,
      0xc6, 0x00, 0x00, 0x00, 0x04, 0x67, 0x41, 0x4d, 0x41, 0x00, 0x01, 0x86, 0xe8, 0xa0, 0x00, 0x00,
      0x96, 0x5f, 0xf9, 0x30, 0x00, 0x73, 0x50, 0x4c, 0x54, 0x45, 0x30};
  // The peak of a process does not fall again, so memory mapped earlier in this test program could
  // hide the growth if it were measured here.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const long before = peakMappedKb();
    Image* image = decodePng(damaged, sizeof damaged, 0, 0);
    // VmPeak counts address space that is mapped, whether or not it is ever touched, so a huge
    // allocation that is never written to would still show.
    const long grown = peakMappedKb() - before;
    // The result travels in the exit code, since a failed EXPECT in the child would not reach the
    // parent. _exit leaves out the exit handlers and the flushing of output buffers copied from
    // the parent. The growth is in kB, so 256 * 1024 is 256 MB.
    _exit(image == nullptr && before > 0 && grown < 256 * 1024 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code, so WIFEXITED is asked first and a crash counts as
  // a failure.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the decode failed, or mapped 256 MB or more";
}

TEST(PngDecode, FitsToTheBox) {
  const std::string bytes = fixture("basn2c08.png");  // 32 x 32
  // Unlike the JPEG decoder, this one reaches the box exactly and also enlarges. A box of 64 by 16
  // would give 64 by 64 when fitted to the width, which is too tall, so the height decides and the
  // result is 16 by 16.
  struct Case {
    int32_t maxWidth, maxHeight, width, height;
    const char* why;
  } cases[] = {
      {0, 0, 32, 32, "no limits: unchanged"},
      {256, 256, 256, 256, "smaller than the box: enlarged to its width"},
      {16, 0, 16, 16, "width only"},
      {0, 8, 8, 8, "height only"},
      {64, 16, 16, 16, "taller than the box: to its height"},
  };
  for (const Case& c : cases) {
    ImagePtr image(decodePng(bytesOf(bytes), bytes.size(), c.maxWidth, c.maxHeight));
    ASSERT_NE(image, nullptr) << c.why;
    EXPECT_EQ(image->width, c.width) << c.why;
    EXPECT_EQ(image->height, c.height) << c.why;
  }
}

}  // namespace
}  // namespace quarix::test
