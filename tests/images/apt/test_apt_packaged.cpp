// The packaged image resource around an APT1 stream, read directly and
// through decodeImage's ".qvx" dispatch.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "assets/ebml.h"
#include "images/apt/apt.h"
#include "images/image.h"
#include "images/image_files.h"

namespace quarix {
namespace {

// Reads a whole seed file as raw bytes. A file that cannot be opened gives an empty vector rather
// than an error, so a caller has to check for that or see its decode fail.
std::vector<uint8_t> seed(const char* name) {
  std::ifstream file(std::string(QUARIX_APT_SEEDS) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The defaults describe the resource that must decode; each refused case departs from them in one
// field only, so a refusal has a single cause.
struct Wrapping {
  uint32_t outerId = 0x612D;
  bool withPayload = true;
  bool withUnknownChildren = false;
};

// Builds two nested masters, the inner one (0x4E9A) holding 128, 64, the format 0x1906 and the
// payload. With unknown children, one goes ahead of the inner master and one ahead of the payload,
// so a reader has to step over them at both levels. Each begin needs its end, innermost first,
// before the bytes are taken.
std::vector<uint8_t> wrap(const std::vector<uint8_t>& payload, const Wrapping& how) {
  EbmlOutput output;
  EbmlContext context;
  context.output = &output;
  ebml_begin_master(context, how.outerId);
  if (how.withUnknownChildren) {
    ebml_write_id(context, 0xE2);
    ebml_write_uint(context, 7);
  }
  ebml_begin_master(context, 0x4E9A);
  ebml_write_id(context, 0x82);
  ebml_write_uint(context, 128);
  ebml_write_id(context, 0xDF);
  ebml_write_uint(context, 64);
  ebml_write_id(context, 0xD5);
  ebml_write_uint(context, 0x1906);
  ebml_write_id(context, 0xD6);
  ebml_write_float(context, 1.0f);
  if (how.withUnknownChildren) {
    ebml_write_id(context, 0xE1);
    ebml_write_uint(context, 3);
  }
  // Leaves the element out altogether, which is a different input from an element of zero length.
  if (how.withPayload) {
    ebml_write_id(context, 0x89);
    ebml_write_binary(context, payload.data(), payload.size());
  }
  ebml_end_master(context);
  ebml_end_master(context);
  return output.bytes();
}

TEST(AptPackaged, ResourcesReadBackOrAreRefused) {
  const std::vector<uint8_t> stream = seed("flat_grey.apt");
  ASSERT_FALSE(stream.empty());
  struct Case {
    const char* what;
    Wrapping how;
    bool decodes;
  };
  const Case cases[] = {
      {"plain resource", {}, true},
      {"unknown children are skipped", {0x612D, true, true}, true},
      {"another first element", {0x612E, true, false}, false},
      {"no payload", {0x612D, false, false}, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = wrap(stream, c.how);
    // Limits of 0 and 0 ask for no fitting, so the stored 128 x 64 must come back unchanged.
    std::unique_ptr<Image> image(readPackagedImage(bytes.data(), bytes.size(), 0, 0));
    EXPECT_EQ(image != nullptr, c.decodes) << c.what;
    if (image == nullptr) continue;
    EXPECT_EQ(image->width, 128);
    EXPECT_EQ(image->height, 64);
    EXPECT_EQ(image->pixels[0], 77);
  }
}

TEST(AptPackaged, QvxNamesDecodeThroughTheImageDispatch) {
  const std::vector<uint8_t> bytes = wrap(seed("flat_grey.apt"), {});
  // The upper-case extension checks that the dispatch ignores case. The maximum height of 0 sets
  // no limit, so only the width is fitted: 128 x 64 halves to 64 x 32.
  std::unique_ptr<Image> image(decodeImage("logo.QVX", bytes.data(), bytes.size(), 64, 0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 64);  // fitted to the maximum width
  EXPECT_EQ(image->height, 32);
  // A truncated resource is refused, never read past its end.
  for (size_t length = 0; length < bytes.size(); length += 7) {
    // The temporary owner frees an image that is returned against expectation.
    EXPECT_EQ(std::unique_ptr<Image>(decodeImage("x.qvx", bytes.data(), length, 0, 0)), nullptr) << length;
  }
}

}  // namespace
}  // namespace quarix

namespace quarix {
namespace {

// 150 x 70 is no multiple of the 128 x 64 tile, so the saved picture also goes through padding and
// cropping.
TEST(AptPackaged, SavedFilesReadBackAndBgrIsRefused) {
  const std::string dir = testing::TempDir();
  std::unique_ptr<Image> image(newImage(kImageRgba, 150, 70));
  for (int64_t i = 0; i < image->byteSize; ++i) image->pixels[i] = static_cast<uint8_t>(i * 7);
  const std::string path = dir + "/apt_saved.qvx";
  ASSERT_EQ(saveImage(path.c_str(), *image, 2.0f), 0) << "quality clamped to 1";
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::unique_ptr<Image> read(decodeImage(path.c_str(), bytes.data(), bytes.size(), 0, 0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->type, kImageRgba);
  EXPECT_EQ(read->width, 150);
  EXPECT_EQ(read->height, 70);
  // An exact comparison is fair only because the clamped quality of 1 is lossless.
  EXPECT_EQ(std::memcmp(read->pixels, image->pixels, static_cast<size_t>(image->byteSize)), 0);

  std::unique_ptr<Image> bgr(newImage(kImageBgr, 8, 8));
  const std::string refused = dir + "/apt_bgr.qvx";
  EXPECT_EQ(writePackagedImage(refused.c_str(), *bgr, 1.0f), -1);
  EXPECT_FALSE(std::ifstream(refused).good()) << "no file for a refused image";
}

}  // namespace
}  // namespace quarix
