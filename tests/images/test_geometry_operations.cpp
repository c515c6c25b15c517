// Quarter turns, mirrors, crop, resize and GIF row reordering on Image.
#include "image_test_support.h"
#include "support/random_generator.h"

namespace quarix::test {
namespace {

// A w x h image whose pixel (x, y) (buffer rows) holds 10 * y + x + 1 in
// every channel.
ImagePtr numbered(uint32_t type, int32_t width, int32_t height) {
  ImagePtr image(newImage(type, width, height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t c = 0; c < image->bytesPerPixel; ++c) image->pixel(x, y)[c] = static_cast<uint8_t>(10 * y + x + 1);
    }
  }
  return image;
}

uint8_t at(const Image& image, int32_t x, int32_t y) { return image.pixel(x, y)[0]; }

TEST(Rotate90, QuarterTurnsOfEveryFormatLandEveryPixel) {
  for (uint32_t type : {kImageGrey, kImageRgb, kImageRgba}) {
    struct Case {
      int32_t angle;
      bool clockwise;
    } cases[] = {{90, true}, {450, true}, {270, false}, {-90, false}};
    for (const Case& c : cases) {
      ImagePtr image = numbered(type, 3, 2);
      image->rotate90(c.angle);
      ASSERT_EQ(image->width, 2) << c.angle;
      ASSERT_EQ(image->height, 3) << c.angle;
      for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 2; ++x) {
          // Clockwise as shown (rows bottom-up): new (x, y) = old (2 - y, x);
          // anticlockwise: new (x, y) = old (y, 1 - x).
          const int32_t oldX = c.clockwise ? 2 - y : y;
          const int32_t oldY = c.clockwise ? x : 1 - x;
          for (int32_t ch = 0; ch < image->bytesPerPixel; ++ch) {
            EXPECT_EQ(image->pixel(x, y)[ch], 10 * oldY + oldX + 1)
                << "type " << type << " angle " << c.angle << " at " << x << "," << y;
          }
        }
      }
      EXPECT_EQ(image->dirtyMaxX, 2);
      EXPECT_EQ(image->dirtyMaxY, 3);
    }
  }
}

TEST(Rotate90, HalfTurnsNoTurnsAndWrongAngles) {
  ImagePtr image = numbered(kImageRgb, 3, 2);
  image->rotate90(180);
  EXPECT_EQ(at(*image, 0, 0), 13);
  EXPECT_EQ(at(*image, 2, 1), 1);
  image->rotate90(-180);
  EXPECT_EQ(at(*image, 0, 0), 1);
  image->rotate90(360);
  EXPECT_EQ(at(*image, 0, 0), 1);
  LogCapture log;
  image->rotate90(45);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(at(*image, 0, 0), 1);
  EXPECT_TRUE(log.has("warning: Incorrect rotation angle specified:45\n"));
}

TEST(Geometry, FlipsCropAndResize) {
  ImagePtr image = numbered(kImageGrey, 3, 2);
  image->flipVertical();
  EXPECT_EQ(bytesOfImage(*image), (std::vector<uint8_t>{11, 12, 13, 1, 2, 3}));
  image->flipHorizontal();
  EXPECT_EQ(bytesOfImage(*image), (std::vector<uint8_t>{13, 12, 11, 3, 2, 1}));

  ImagePtr picture = numbered(kImageGrey, 4, 3);
  picture->crop(1, 0, 2, 2);  // y from the top: the two top rows
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(picture->byteSize, 4);
  EXPECT_EQ(bytesOfImage(*picture), (std::vector<uint8_t>{12, 13, 22, 23}));
  picture->crop(-5, -5, 100, 100);  // clamped to the whole image
  EXPECT_EQ(picture->width, 2);

  ImagePtr small = numbered(kImageRgba, 2, 2);
  small->resizeLinear(4, 4);
  EXPECT_EQ(small->width, 4);
  EXPECT_EQ(small->byteSize, 64);
  EXPECT_EQ(at(*small, 0, 0), 1);
  EXPECT_EQ(at(*small, 3, 3), 12);
  small->resize(1, 1, 1);
  EXPECT_EQ(small->width, 1);
  LogCapture log;
  small->resize(0, 5, 2);
  EXPECT_EQ(small->width, 1) << "a refused size leaves the image";
  EXPECT_TRUE(log.has("Image::resize: refused size 0x5"));
}

TEST(Geometry, DeinterlaceGifReordersRows) {
  ImagePtr image = numbered(kImageGrey, 1, 5);  // stored rows hold 1, 11, 21, 31, 41
  image->deinterlaceGif();
  // Stored rows fill rows 0, then 4, then 2, then 1 and 3.
  EXPECT_EQ(bytesOfImage(*image), (std::vector<uint8_t>{1, 31, 21, 41, 11}));
}

}  // namespace
}  // namespace quarix::test
