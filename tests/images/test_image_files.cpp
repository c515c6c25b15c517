// Choosing the codec by name and bytes, saving by extension, and the PNG
// writer's files checked by pngcheck and read back.
#include "image_test_support.h"
#include "images/codecs/codecs.h"
#include "images/image_files.h"

namespace quarix::test {
namespace {

// Only the last extension of the last path part counts, in any letter case: "a.png.txt" and
// "dir.png/file" are both refused.
TEST(ImageFiles, ImageFileNames) {
  struct Case {
    const char* name;
    bool image;
  } cases[] = {{"a.qvx", true},  {"a.TGA", true},   {"a.jpg", true},  {"b/c.JPEG", true}, {"a.zapc", true},
               {"a.bmp", true},  {"a.Png", true},   {"a.gif", true},  {"a.tiff", false},  {"a", false},
               {"a.png.txt", false}, {"dir.png/file", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(isImageFileName(c.name), c.image) << c.name;
}

// A known extension settles the decoder, and there is no second try by content when that decoder
// refuses the bytes. The bytes are looked at only when the extension is missing or unknown.
TEST(ImageFiles, DecodeChoosesByExtensionThenByBytes) {
  const std::string png = fixture("basn2c08.png");
  const std::string jpeg = fixture("rose.jpg");
  const std::string gif = fixture("small.gif");
  const std::string bmp = fixture("small-24.bmp");
  struct Case {
    const char* name;
    // Points at the strings above, which have to outlive the table; several cases share the same
    // file contents.
    const std::string* bytes;
    bool decodes;
    const char* why;
  } cases[] = {
      {"x.data", &png, true, "PNG bytes under an unknown extension decode as PNG"},
      {"x", &jpeg, true, "JPEG bytes without extension"},
      {"x.unknown", &gif, true, "GIF bytes"},
      {"x.tga", &png, false, "PNG bytes under .tga go to the TGA decoder, which refuses them"},
      {"x.PNG", &png, true, "extension compared without case"},
      {"x.zapc", &jpeg, true, ".zapc is JPEG"},
      {"x.bmp", &bmp, true, "BMP by extension"},
      {"x.data", &bmp, false, "BMP is only recognised by its extension"},
      {"x.qvx", &png, false, "PNG bytes under .qvx go to the packaged-image reader, which refuses them"},
  };
  for (const Case& c : cases) {
    ImagePtr image(decodeImage(c.name, bytesOf(*c.bytes), c.bytes->size(), 0, 0));
    EXPECT_EQ(image != nullptr, c.decodes) << c.why;
  }
  // Null data of size 0 gives a null image, even under a known extension.
  EXPECT_EQ(decodeImage("x.png", nullptr, 0, 0, 0), nullptr);
}

// Fewer extensions can be written than read: .jpeg and .bmp are accepted by the tests above but
// give -1 here.
TEST(ImageFiles, SaveChoosesByExtension) {
  TempDir dir;
  ImagePtr image(newImage(kImageRgb, 4, 4));
  image->fill(0x336699FF);
  struct Case {
    const char* name;
    int result;
    const char* why;
  } cases[] = {
      {"a.png", 0, "PNG"},           {"a.JPG", 0, ".jpg in capitals is JPEG"},
      {"a.tga", 0, "TGA"},           {"a.jpeg", -1, ".jpeg is not written"},
      {"a.bmp", -1, "no BMP writer"}, {"a", -1, "no extension"},
      {"a.qvx", 0, "packaged image"},
  };
  for (const Case& c : cases) EXPECT_EQ(saveImage(dir.file(c.name).c_str(), *image, 0.8f), c.result) << c.why;
}

TEST(PngEncode, FilesPassPngcheckAndReadBack) {
  QUARIX_REQUIRE_TOOL("pngcheck");
  TempDir dir;
  for (uint32_t type : {kImageGrey, kImageRgb, kImageRgba}) {
    ImagePtr image(newImage(type, 7, 5));
    image->noise(0, 0, 7, 5, 42);
    if (type == kImageRgba) {
      // The 35 pixels of the 7x5 picture get alpha values 0 to 238 in steps of 7, so each differs
      // and none overflows a byte.
      for (int32_t i = 0; i < 35; ++i) image->pixels[i * 4 + 3] = static_cast<uint8_t>(i * 7);
    }
    const std::string file = dir.file("out.png");
    ASSERT_EQ(encodePng(file.c_str(), *image), 0);
    // Starts as a failure, so a status that was never filled in cannot pass for success.
    int status = -1;
    // Sends the tool's error output into the report too, so a failing check prints its reason.
    const std::string report = runCommand("pngcheck '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    const std::string bytes = readFile(file);
    ImagePtr back(decodePng(bytesOf(bytes), bytes.size(), 0, 0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(compareWith(pictureOf(*image), pictureOf(*back), true), "") << type;
  }
}

TEST(PngEncode, RefusesBgrAndUnwritableFiles) {
  TempDir dir;
  ImagePtr bgr(newImage(kImageBgr, 2, 2));
  // The folder is writable, so this -1 comes from the pixel order. The two calls below use an
  // accepted type and fail because the folder is missing and is not created for them.
  EXPECT_EQ(encodePng(dir.file("bgr.png").c_str(), *bgr), -1);
  ImagePtr rgb(newImage(kImageRgb, 2, 2));
  EXPECT_EQ(encodePng((dir.path() + "/missing/x.png").c_str(), *rgb), -1);
  EXPECT_EQ(encodeTga((dir.path() + "/missing/x.tga").c_str(), *rgb), -1);
}

}  // namespace
}  // namespace quarix::test
