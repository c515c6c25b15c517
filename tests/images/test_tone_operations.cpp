// Colour and tone operations on tiny images with hand-computed bytes.
#include "image_test_support.h"

namespace quarix::test {
namespace {

// Each image starts from newImage, which sets the layout, and the bytes are then copied over its
// pixels. The copy runs for the length of the list, not for width times height times channels, so
// the list must not be longer than the pixel buffer.
ImagePtr imageOf(uint32_t type, int32_t width, int32_t height, const std::vector<uint8_t>& bytes) {
  ImagePtr image(newImage(type, width, height));
  std::copy(bytes.begin(), bytes.end(), image->pixels);
  return image;
}

// A row holds the pixels before and after as packed bytes in channel order, so two RGB pixels are
// six bytes. As `apply` is a plain function pointer, the lambdas in the table cannot capture: each
// writes its own arguments out.
struct ToneCase {
  const char* why;
  uint32_t type;
  int32_t width, height;
  std::vector<uint8_t> before;
  void (*apply)(Image&);
  std::vector<uint8_t> after;
};

TEST(ToneOperations, Table) {
  // Sepia of (100, 150, 200) has red 0.393 * 100 + 0.769 * 150 + 0.189 * 200 = 192.45, cut to 192;
  // white gives a blue of 0.937 * 255, cut to 238, while red and green stop at 255. For the grey
  // clamp only the top bytes 0x10 and 0x80 count, so 0x05 rises and 0xF0 falls to them. Cutoff
  // differs from clamping: a value under the low limit becomes 0 and one over the high limit 255.
  // The replaced rectangle reaches past the 2 by 1 image, and only the pixel at x = 1 changes.
  const ToneCase cases[] = {
      {"invert grey", kImageGrey, 2, 1, {0, 200}, [](Image& i) { i.invert(); }, {255, 55}},
      {"invert keeps alpha", kImageRgba, 1, 1, {10, 20, 30, 40}, [](Image& i) { i.invert(); }, {245, 235, 225, 40}},
      {"sepia", kImageRgb, 1, 1, {100, 150, 200}, [](Image& i) { i.sepia(); }, {192, 171, 133}},
      {"sepia clamps", kImageRgba, 1, 1, {255, 255, 255, 9}, [](Image& i) { i.sepia(); }, {255, 255, 238, 9}},
      {"monochrome", kImageRgb, 1, 1, {100, 150, 200}, [](Image& i) { i.monochrome(); }, {140, 140, 140}},
      {"posterize 1 level: steps of 127", kImageGrey, 6, 1, {0, 126, 127, 253, 254, 255},
       [](Image& i) { i.posterize(1); }, {0, 0, 127, 127, 254, 254}},
      {"posterize 4 levels", kImageGrey, 3, 1, {63, 64, 255}, [](Image& i) { i.posterize(4); }, {0, 63, 255}},
      {"posterize 0 levels does nothing", kImageGrey, 1, 1, {77}, [](Image& i) { i.posterize(0); }, {77}},
      {"auto color stretches each channel; a flat channel becomes a threshold", kImageRgb, 2, 1,
       {0, 50, 10, 100, 50, 20}, [](Image& i) { i.autoColor(); }, {0, 0, 0, 255, 0, 255}},
      {"auto contrast of one grey level changes nothing", kImageRgb, 2, 1, {90, 90, 90, 90, 90, 90},
       [](Image& i) { i.autoContrast(); }, {90, 90, 90, 90, 90, 90}},
      {"temperature 0 changes nothing", kImageRgb, 1, 1, {100, 100, 100}, [](Image& i) { i.temperature(0); },
       {100, 100, 100}},
      {"temperature 1 (clamped from 3): blue down", kImageRgb, 1, 1, {100, 100, 100},
       [](Image& i) { i.temperature(3); }, {197, 100, 36}},
      {"clamp channels, alpha included", kImageRgba, 1, 1, {0x10, 0x50, 0x90, 0x00},
       [](Image& i) { i.clampChannels(0x20202020, 0x80808080); }, {0x20, 0x50, 0x80, 0x20}},
      {"clamp a grey pixel by the top bytes", kImageGrey, 2, 1, {0x05, 0xF0},
       [](Image& i) { i.clampChannels(0x10000000, 0x800000FF); }, {0x10, 0x80}},
      {"cutoff", kImageRgba, 1, 1, {0x10, 0x50, 0x90, 0x00}, [](Image& i) { i.cutoff(0x20202020, 0x80808080); },
       {0, 0x50, 255, 0}},
      {"set alpha", kImageRgba, 1, 1, {1, 2, 3, 4}, [](Image& i) { i.setAlpha(99); }, {1, 2, 3, 99}},
      {"set alpha of RGB does nothing", kImageRgb, 1, 1, {1, 2, 3}, [](Image& i) { i.setAlpha(99); }, {1, 2, 3}},
      {"swap red and blue", kImageRgba, 1, 1, {1, 2, 3, 4}, [](Image& i) { i.swapRedBlue(); }, {3, 2, 1, 4}},
      {"replace colour in the rectangle only", kImageRgb, 2, 1, {1, 2, 3, 1, 2, 3},
       [](Image& i) { i.replaceColor(1, 0, 5, 5, 0x010203FF, 0x0A0B0CFF); }, {1, 2, 3, 10, 11, 12}},
      {"false colour of black is the first stop", kImageRgb, 1, 1, {0, 0, 0}, [](Image& i) { i.falseColor(); },
       {0xEE, 0x82, 0xEE}},
      {"brightness / contrast with nothing asked is the identity", kImageGrey, 3, 1, {0, 100, 255},
       [](Image& i) { i.brightnessContrast(0, 0, 3, 1, 0, 0, 0, 0, 0); }, {0, 100, 255}},
      {"brightness a = 255 in part of the image", kImageGrey, 4, 1, {0, 100, 255, 0},
       [](Image& i) { i.brightnessContrast(0, 0, 3, 1, 255, 0, 0, 0, 0); }, {219, 234, 255, 0}},
  };
  // Operations change the image in place, so each row builds a new one. EXPECT lets the remaining
  // rows run after a failure, and `why` tells which row failed.
  for (const ToneCase& c : cases) {
    ImagePtr image = imageOf(c.type, c.width, c.height, c.before);
    c.apply(*image);
    EXPECT_EQ(bytesOfImage(*image), c.after) << c.why;
  }
}

// Type, bytes per pixel and byte size have to change together with the pixels: two grey pixels
// become 2 * 3 = 6 bytes, each grey value written three times.
TEST(ToneOperations, GreyBecomesRgb) {
  ImagePtr image = imageOf(kImageGrey, 2, 1, {7, 9});
  image->greyscaleToRgb();
  EXPECT_EQ(image->type, kImageRgb);
  EXPECT_EQ(image->bytesPerPixel, 3);
  EXPECT_EQ(image->byteSize, 6);
  EXPECT_EQ(bytesOfImage(*image), (std::vector<uint8_t>{7, 7, 7, 9, 9, 9}));
}

TEST(ToneOperations, ReplaceColourRefusesOtherFormatsWithItsMessages) {
  // The capture has to exist before the calls whose messages are looked for at the end.
  LogCapture log;
  ImagePtr grey = imageOf(kImageGrey, 1, 1, {1});
  grey->replaceColor(0, 0, 1, 1, 0, 0);
  ImagePtr rgba = imageOf(kImageRgba, 1, 1, {1, 2, 3, 4});
  // The colour to replace is exactly this pixel's 1, 2, 3, so unchanged bytes show a refusal and
  // not merely a colour that was not found.
  rgba->replaceColor(0, 0, 1, 1, 0x010203FF, 0);
  EXPECT_EQ(bytesOfImage(*rgba), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(log.has("info: replace color not implemented for mono images\n"));
  EXPECT_TRUE(log.has("info: replace color not implemented for rgba images\n"));
}

// The maxima are exclusive: a start of (2, 1) and a size of 3 by 2 give 5 and 3. The invert
// afterwards touches every pixel, so the rectangle grows to the whole 8 by 6 image.
TEST(ToneOperations, DirtyRectangles) {
  ImagePtr image(newImage(kImageGrey, 8, 6));
  EXPECT_EQ(image->dirtyMaxX, 0);
  image->brightnessContrast(2, 1, 3, 2, 10, 0, 0, 0, 0);
  EXPECT_EQ((std::vector<int32_t>{image->dirtyMinX, image->dirtyMinY, image->dirtyMaxX, image->dirtyMaxY}),
            (std::vector<int32_t>{2, 1, 5, 3}));
  image->invert();
  EXPECT_EQ((std::vector<int32_t>{image->dirtyMinX, image->dirtyMinY, image->dirtyMaxX, image->dirtyMaxY}),
            (std::vector<int32_t>{0, 0, 8, 6}));
}

}  // namespace
}  // namespace quarix::test
