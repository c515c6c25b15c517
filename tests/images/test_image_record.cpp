// The Image record: sizes, allocation, rectangles and the fit-to-box rule.
#include "image_test_support.h"

namespace quarix::test {
namespace {

// Each side must be from 1 to 16384, both ends included, and the sides are judged separately:
// 16385x1 is refused although it has few pixels.
TEST(ImageRecord, AcceptedSizes) {
  struct Case {
    int32_t width, height;
    bool accepted;
  } cases[] = {{1, 1, true},      {16384, 16384, true}, {16385, 1, false}, {1, 16385, false},
               {0, 5, false},     {5, 0, false},        {-3, 5, false},    {5, -3, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(isAcceptableImageSize(c.width, c.height), c.accepted) << c.width << "x" << c.height;
  }
}

TEST(ImageRecord, NewImagesAreClearedAndSized) {
  ImagePtr image(newImage(kImageRgba, 3, 2));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->bytesPerPixel, 4);
  EXPECT_EQ(image->byteSize, 24);
  EXPECT_TRUE(image->ownsPixels);
  EXPECT_EQ(image->sum(), 0);
  // The dirty rectangle starts with its minimum at the far edge and its maximum at 0, so it is
  // empty.
  EXPECT_EQ(image->dirtyMinX, 3);
  EXPECT_EQ(image->dirtyMinY, 2);
  EXPECT_EQ(image->dirtyMaxX, 0);
  EXPECT_EQ(image->dirtyMaxY, 0);
  // The byte size of the largest image does not wrap.
  Image borrowed(kImageRgba, 16384, 16384, image->pixels);
  // This image claims 1,073,741,824 bytes but borrows a buffer of 24, so only its sizes may be
  // read, never its pixels.
  EXPECT_EQ(borrowed.byteSize, int64_t{16384} * 16384 * 4);
  EXPECT_FALSE(borrowed.ownsPixels);
}

TEST(ImageRecord, RefusedSizesAndTypesLogAndGiveNull) {
  LogCapture log;
  EXPECT_EQ(newImage(kImageRgb, 0, 4), nullptr);
  EXPECT_EQ(newImage(kImageRgb, 20000, 4), nullptr);
  EXPECT_EQ(newImage(9, 4, 4), nullptr);
  EXPECT_TRUE(log.has("warning: newImage: refused image size 0x4 (at most 16384x16384)"));
  EXPECT_TRUE(log.has("warning: newImage: refused image size 20000x4"));
  EXPECT_TRUE(log.has("warning: newImage: unknown image type 9"));
  // The constructor, unlike newImage, has no way to return null; a bad size leaves an object with
  // null pixels and byteSize 0.
  Image unallocated(kImageRgb, -5, 3);
  EXPECT_EQ(unallocated.pixels, nullptr);
  EXPECT_EQ(unallocated.byteSize, 0);
}

TEST(ImageRecord, CopyHoldsTheSamePixels) {
  ImagePtr image(newImage(kImageRgb, 2, 2));
  image->noise(0, 0, 2, 2, 3);
  ImagePtr copy(copyImage(*image));
  ASSERT_NE(copy, nullptr);
  // The copy must have a buffer of its own, so that either image can be freed or changed without
  // touching the other.
  EXPECT_NE(copy->pixels, image->pixels);
  EXPECT_EQ(bytesOfImage(*copy), bytesOfImage(*image));
}

TEST(ImageRecord, ClampRect) {
  ImagePtr image(newImage(kImageGrey, 10, 8));
  struct Case {
    int32_t x, y, w, h, ex, ey, ew, eh;
  } cases[] = {
      {0, 0, 10, 8, 0, 0, 10, 8},   {-2, -3, 5, 5, 0, 0, 5, 5},  // the origin moves, the size stays
      {8, 6, 5, 5, 8, 6, 2, 2},     {3, 2, 2, 2, 3, 2, 2, 2},
  };
  for (const Case& c : cases) {
    // clampRect changes its arguments in place, so it gets copies. For {8, 6, 5, 5} on a 10x8
    // image, 2 columns and 2 rows remain.
    int32_t x = c.x, y = c.y, w = c.w, h = c.h;
    image->clampRect(x, y, w, h);
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{c.ex, c.ey, c.ew, c.eh}));
  }
}

// The width limit is tried first and the height limit takes over if the result is too tall: 20x40
// in 100x10 would become 100x200, so it is fitted to the height as 5x10. A limit of 0 means none.
TEST(ImageRecord, FitTo) {
  struct Case {
    int32_t width, height, maxWidth, maxHeight, ew, eh;
    const char* why;
  } cases[] = {
      {64, 64, 0, 0, 64, 64, "no limits"},
      {64, 64, 256, 256, 256, 256, "enlarged to the box's width"},
      {40, 20, 10, 0, 10, 5, "width only"},
      {40, 20, 0, 5, 10, 5, "height only"},
      {20, 40, 100, 10, 5, 10, "taller than the box"},
      {40, 20, 10, 100, 10, 5, "within the height: to the width"},
      {30, 10, 7, 0, 7, 2, "sizes truncate"},
  };
  for (const Case& c : cases) {
    ImagePtr image(newImage(kImageRgb, c.width, c.height));
    image->fitTo(c.maxWidth, c.maxHeight);
    EXPECT_EQ(image->width, c.ew) << c.why;
    EXPECT_EQ(image->height, c.eh) << c.why;
    // byteSize must follow the new size, three bytes per pixel without row padding: 7x2 gives 42.
    EXPECT_EQ(image->byteSize, int64_t{c.ew} * c.eh * 3) << c.why;
  }
}

}  // namespace
}  // namespace quarix::test
