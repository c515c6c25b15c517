// Operations between images: stamp, blt, channel copies, difference,
// tint, sum, lerp, distort and transfer.
#include "image_test_support.h"

namespace quarix::test {
namespace {

// Bytes go in as they lie in memory, so with more than one row the bottom row comes first. The
// list must not be longer than the image's buffer.
ImagePtr imageOf(uint32_t type, int32_t width, int32_t height, const std::vector<uint8_t>& bytes) {
  ImagePtr image(newImage(type, width, height));
  std::copy(bytes.begin(), bytes.end(), image->pixels);
  return image;
}

// Every case stamps one pixel at the origin, so row order and clipping play no part. The blended
// cases pin the rounding: at alpha 128, mixing 100 with 100 gives 99, because each share is
// rounded down before they are added. In mode 10 the colour stays and only alpha changes: 200 -
// 128 / 4 = 168, while 64 is below 128 and drops to 0.
TEST(Stamp, FormatsAndModes) {
  struct Case {
    uint32_t sourceType, destinationType;
    std::vector<uint8_t> source, destination;
    int32_t mode;
    std::vector<uint8_t> expected;
    const char* why;
  } cases[] = {
      {kImageRgb, kImageRgb, {1, 2, 3}, {9, 9, 9}, 5, {1, 2, 3}, "3 onto 3: copied whatever the mode"},
      {kImageRgb, kImageRgba, {1, 2, 3}, {9, 9, 9, 9}, 0, {1, 2, 3, 255}, "3 onto 4: opaque"},
      {kImageRgba, kImageRgb, {200, 100, 0, 128}, {0, 100, 200}, 0, {100, 99, 99}, "4 onto 3: blended by alpha"},
      {kImageRgba, kImageRgba, {200, 100, 0, 128}, {0, 100, 200, 64}, 0, {100, 99, 99, 128}, "mode 0"},
      {kImageRgba, kImageRgba, {255, 0, 0, 255}, {0, 0, 0, 10}, 1, {255, 0, 0, 255}, "mode 1"},
      {kImageRgba, kImageRgba, {1, 2, 3, 128}, {5, 6, 7, 64}, 10, {5, 6, 7, 0}, "mode 10: alpha below a: 0"},
      {kImageRgba, kImageRgba, {1, 2, 3, 128}, {5, 6, 7, 200}, 10, {5, 6, 7, 168}, "mode 10: less a quarter of a"},
      {kImageRgba, kImageRgba, {1, 2, 3, 128}, {5, 6, 7, 200}, 4, {5, 6, 7, 200}, "other modes: nothing"},
      {kImageGrey, kImageRgb, {1}, {5, 6, 7}, 0, {5, 6, 7}, "grey sources: nothing"},
  };
  for (const Case& c : cases) {
    ImagePtr source = imageOf(c.sourceType, 1, 1, c.source);
    ImagePtr destination = imageOf(c.destinationType, 1, 1, c.destination);
    // The destination is the receiver here; in blt and copyChannel the receiver is the source.
    destination->stamp(0, 0, *source, 0, 0, 1, 1, c.mode);
    EXPECT_EQ(bytesOfImage(*destination), c.expected) << c.why;
  }
}

TEST(Stamp, RectanglesAreClampedToBothImages) {
  ImagePtr source = imageOf(kImageGrey, 1, 1, {1});
  ImagePtr rgbSource = imageOf(kImageRgb, 2, 1, {1, 1, 1, 2, 2, 2});
  ImagePtr destination = imageOf(kImageRgb, 3, 1, std::vector<uint8_t>(9, 0));
  // The destination has one column left from x 2, so the width of 5 shrinks to 1 and only the
  // source's first pixel is written.
  destination->stamp(2, 0, *rgbSource, 0, 0, 5, 5, 0);
  EXPECT_EQ(bytesOfImage(*destination), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 1, 1}));
  // This time the source is the limit: from its column 1 a single pixel remains. Pixel 2 still
  // holds the 1s of the first stamp.
  destination->stamp(0, 0, *rgbSource, 1, 0, 5, 5, 0);
  EXPECT_EQ(bytesOfImage(*destination), (std::vector<uint8_t>{2, 2, 2, 0, 0, 0, 1, 1, 1}));
}

// The position in the table is the mode number. Some entries can be checked by hand, rounding
// down: mode 1 is 200 * 100 / 255 = 78, mode 2 is 200 + 100 - 78 = 222, mode 7 is 2 * 200 * 100 /
// 255 = 156 and mode 6 is 300 - 156 = 144.
TEST(Blt, CombineModes) {
  // s = 200 from the source, d = 100 in the destination.
  const int expected[] = {200, 78, 222, 100, 200, 100, 144, 156, 189, 134, 255, 100, 236, 100};
  // The bound equals the table's length; a new mode needs its expected value added too, or the
  // lookup runs past the end.
  for (int mode = 0; mode < 14; ++mode) {
    ImagePtr source = imageOf(kImageRgb, 1, 1, {200, 200, 200});
    // Made afresh for each mode, since blt overwrites the 100 that the next mode needs as its
    // input.
    ImagePtr destination = imageOf(kImageRgb, 1, 1, {100, 100, 100});
    source->blt(0, 0, 1, 1, *destination, 0, 0, mode);
    EXPECT_EQ(destination->pixels[0], expected[mode]) << "mode " << mode;
  }
}

TEST(Blt, RectanglesFromTheTopAndClipping) {
  // Sources and destinations 1 x 2; rows listed top first.
  ImagePtr source = imageFromTopRows(kImageRgb, 1, 2, {1, 1, 1, 2, 2, 2});
  ImagePtr destination = imageFromTopRows(kImageRgb, 1, 2, std::vector<uint8_t>(6, 0));
  // Both y values count from the top, so destination y 1 is the first row in memory and the 1s
  // lead the expected bytes.
  source->blt(0, 0, 1, 1, *destination, 0, 1, 0);  // source top row to destination bottom row
  EXPECT_EQ(bytesOfImage(*destination), (std::vector<uint8_t>{1, 1, 1, 0, 0, 0}));
  // A negative origin shortens the rectangle; what remains keeps its place.
  ImagePtr second = imageFromTopRows(kImageRgb, 1, 2, std::vector<uint8_t>(6, 0));
  // Destination y -1 cuts the first row off. The height goes from 2 to 1 and the source start
  // moves down by the same amount, from row 0 to row 1, so the 2s arrive at destination y 0, which
  // is last in memory.
  source->blt(0, 0, 1, 2, *second, 0, -1, 0);  // the source's bottom row lands on the top row
  EXPECT_EQ(bytesOfImage(*second), (std::vector<uint8_t>{0, 0, 0, 2, 2, 2}));
  ImagePtr untouched = imageOf(kImageRgb, 1, 1, {7, 7, 7});
  // The first call starts outside the source, the second ends left of the destination; neither may
  // write.
  source->blt(5, 5, 1, 1, *untouched, 0, 0, 0);
  source->blt(0, 0, 1, 1, *untouched, -3, 0, 0);
  EXPECT_EQ(bytesOfImage(*untouched), (std::vector<uint8_t>{7, 7, 7})) << "entirely outside";
  ImagePtr rgba = imageOf(kImageRgba, 1, 1, {7, 7, 7, 7});
  source->blt(0, 0, 1, 1, *rgba, 0, 0, 0);
  EXPECT_EQ(bytesOfImage(*rgba), (std::vector<uint8_t>{7, 7, 7, 7})) << "RGB to RGB only";
}

TEST(CopyChannel, PairsOfFormats) {
  struct Case {
    uint32_t sourceType, destinationType;
    std::vector<uint8_t> source, destination;
    // Channels count from 1. Copying channel 2 of RGB to channel 4 of RGBA takes bytes 2 and 5 and
    // puts them in the two alphas.
    int32_t sourceChannel, destinationChannel;
    std::vector<uint8_t> expected;
    const char* why;
  } cases[] = {
      {kImageRgb, kImageRgb, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, 1, 3, {0, 0, 1, 0, 0, 4}, "3 to 3"},
      {kImageRgb, kImageRgba, {1, 2, 3, 4, 5, 6}, std::vector<uint8_t>(8, 0), 2, 4, {0, 0, 0, 2, 0, 0, 0, 5},
       "3 to 4"},
      {kImageRgba, kImageRgb, {1, 2, 3, 4, 5, 6, 7, 8}, std::vector<uint8_t>(6, 0), 4, 1, {4, 0, 0, 8, 0, 0},
       "4 to 3"},
      {kImageRgba, kImageGrey, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0}, 2, 1, {2, 6}, "4 to 1 reads four bytes a pixel"},
      {kImageRgba, kImageRgba, {1, 2, 3, 4, 5, 6, 7, 8}, std::vector<uint8_t>(8, 0), 5, 1,
       std::vector<uint8_t>(8, 0), "a channel outside the pixel copies nothing"},
  };
  for (const Case& c : cases) {
    // Two pixels rather than one, so that a wrong step between pixels on either side shows up in
    // the second.
    ImagePtr source = imageOf(c.sourceType, 2, 1, c.source);
    ImagePtr destination = imageOf(c.destinationType, 2, 1, c.destination);
    source->copyChannel(0, 0, 2, 1, c.sourceChannel, *destination, 0, 0, c.destinationChannel);
    EXPECT_EQ(bytesOfImage(*destination), c.expected) << c.why;
  }
}

TEST(CopyChannel, UnsupportedPairsLogAndRectanglesAreClipped) {
  LogCapture log;
  ImagePtr grey = imageOf(kImageGrey, 1, 1, {1});
  ImagePtr rgb = imageOf(kImageRgb, 1, 1, {1, 2, 3});
  ImagePtr rgba = imageOf(kImageRgba, 1, 1, {1, 2, 3, 4});
  grey->copyChannel(0, 0, 1, 1, 1, *grey, 0, 0, 1);
  grey->copyChannel(0, 0, 1, 1, 1, *rgb, 0, 0, 1);
  grey->copyChannel(0, 0, 1, 1, 1, *rgba, 0, 0, 1);
  rgb->copyChannel(0, 0, 1, 1, 1, *grey, 0, 0, 1);
  for (const char* text : {"copy channel mono mono not implemented", "copy channel mono rgb not implemented",
                           "copy channel mono rgba not implemented", "copy channel rgb mono not implemented"}) {
    // The newline makes the match reach the end of the logged line.
    EXPECT_TRUE(log.has(std::string("warning: ") + text + "\n")) << text;
  }
  EXPECT_EQ(grey->pixels[0], 1);
  // Rectangles reaching outside either image are clipped, not overrun.
  ImagePtr big = imageOf(kImageRgb, 2, 2, std::vector<uint8_t>(12, 5));
  ImagePtr small = imageOf(kImageRgb, 1, 1, {0, 0, 0});
  // Clipping column -1 moves the destination start from 0 to 1, which is already past the
  // one-pixel image.
  big->copyChannel(-1, 0, 100, 100, 1, *small, 0, 0, 1);
  big->copyChannel(0, 0, 100, 100, 1, *small, 7, 7, 2);
  EXPECT_EQ(bytesOfImage(*small), (std::vector<uint8_t>{0, 0, 0})) << "nothing inside both";
  // From (1, 1) one source pixel remains, so 100 x 100 shrinks to 1 x 1, and only channel 1
  // changes.
  big->copyChannel(1, 1, 100, 100, 1, *small, 0, 0, 1);
  EXPECT_EQ(bytesOfImage(*small), (std::vector<uint8_t>{5, 0, 0}));
}

TEST(Between, DifferenceTintSumLerp) {
  LogCapture log;
  ImagePtr a = imageOf(kImageRgb, 1, 1, {10, 200, 30});
  ImagePtr b = imageOf(kImageRgb, 1, 1, {20, 100, 30});
  ImagePtr out = imageOf(kImageRgb, 1, 1, {9, 9, 9});
  // The difference is absolute: 10 - 20 gives 10, not a wrapped 246. The 9s in the output are
  // replaced, not added to.
  a->difference(*b, *out);
  EXPECT_EQ(bytesOfImage(*out), (std::vector<uint8_t>{10, 100, 0}));
  ImagePtr wide = imageOf(kImageRgb, 2, 1, std::vector<uint8_t>(6, 0));
  ImagePtr rgba = imageOf(kImageRgba, 1, 1, std::vector<uint8_t>(4, 0));
  ImagePtr untouched = imageOf(kImageRgb, 1, 1, {9, 9, 9});
  // One call fails on size and the next on format; both must log and leave the output's 9s alone.
  a->difference(*wide, *untouched);
  a->difference(*rgba, *untouched);
  EXPECT_EQ(bytesOfImage(*untouched), (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_TRUE(log.has("error: RGB Difference failed, image sources are not the same dimensions\n"));
  EXPECT_TRUE(log.has("error: RGB Difference failed, images have different formats\n"));

  ImagePtr tinted = imageOf(kImageRgb, 1, 1, {0, 0, 0});
  ImagePtr levels = imageOf(kImageRgb, 1, 1, {255, 0, 51});
  // Colours are packed 0xRRGGBBAA, and each channel's level picks a point between the two. Red at
  // 255 takes the second colour's 0x20, green at 0 takes the first colour's 0x20, and blue at 51
  // lies 51 / 255 of the way from 0 to 255, which is 51.
  tinted->gradientTint(*levels, 0x102000FF, 0x2040FFFF);
  EXPECT_EQ(bytesOfImage(*tinted), (std::vector<uint8_t>{0x20, 0x20, 51}));
  tinted->gradientTint(*wide, 0, 0);
  tinted->gradientTint(*rgba, 0, 0);
  EXPECT_TRUE(log.has("error: gradient_tint failed, image sources are not the same dimensions\n"));
  EXPECT_TRUE(log.has("error: gradient_tint failed, images have different formats, RGB only supported\n"));

  // The mask works per channel: only green is 0, so only green comes from b.
  ImagePtr mask = imageOf(kImageRgb, 1, 1, {255, 0, 255});
  ImagePtr blended = imageOf(kImageRgb, 1, 1, {0, 0, 0});
  a->lerp(*b, *mask, *blended);  // a where the mask is 255, b where it is 0
  EXPECT_EQ(bytesOfImage(*blended), (std::vector<uint8_t>{10, 100, 30}));
  // Here the output is the image of the wrong size; a, b and the mask agree.
  a->lerp(*b, *mask, *wide);
  EXPECT_TRUE(log.has("warning: Image lerp function only works on images with same dimensions\n"));
}

TEST(Between, SumDoesNotOverflow) {
  ImagePtr image(newImage(kImageGrey, 3000, 3000));
  image->fill(0x000000FF);
  // The total is 2,295,000,000, above the signed 32-bit maximum of 2,147,483,647. The int64_t
  // factor keeps the expected product from overflowing as well.
  EXPECT_EQ(image->sum(), int64_t{3000} * 3000 * 255);
}

TEST(Between, DistortAndTransfer) {
  LogCapture log;
  // 3 x 1: the map moves the middle pixel's source one to the right.
  ImagePtr image = imageOf(kImageRgb, 3, 1, {1, 1, 1, 2, 2, 2, 3, 3, 3});
  // A map value of 128 means no shift; the red 129 in the middle reads one pixel to the right, so
  // 3 replaces 2.
  ImagePtr map = imageOf(kImageRgb, 3, 1, {128, 128, 0, 129, 128, 0, 128, 128, 0});
  ImagePtr out = imageOf(kImageRgb, 3, 1, std::vector<uint8_t>(9, 0));
  // The rectangle starts above the image and is taller than it, so this call also checks that it
  // is clipped to the single row.
  image->distort(0, -1, 3, 3, *map, 1, *out);
  EXPECT_EQ(bytesOfImage(*out), (std::vector<uint8_t>{1, 1, 1, 3, 3, 3, 3, 3, 3}));
  ImagePtr wrong = imageOf(kImageRgba, 3, 1, std::vector<uint8_t>(12, 0));
  image->distort(0, 0, 3, 1, *map, 1, *wrong);
  ImagePtr narrow = imageOf(kImageRgb, 1, 1, std::vector<uint8_t>(3, 0));
  image->distort(0, 0, 3, 1, *map, 1, *narrow);
  EXPECT_TRUE(log.has("warning: Distort function only works on RGB images currently\n"));
  EXPECT_TRUE(log.has("warning: Distort function currently requires all maps the same dimentions\n"));

  ImagePtr from = imageOf(kImageRgba, 3, 1, {100, 100, 100, 50, 100, 100, 100, 50, 100, 100, 100, 0});
  ImagePtr to = imageOf(kImageRgba, 3, 1, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
  // Alpha is not averaged like colour: one pixel away it is 50, where halfway between 50 and 255
  // would be 152. A distance equal to the radius already counts as outside.
  from->transfer(0, 0, 2, *to);
  // Centre: all from; one away (t = 1/2): half; two away: outside the radius.
  EXPECT_EQ(bytesOfImage(*to), (std::vector<uint8_t>{100, 100, 100, 50, 50, 50, 50, 50, 0, 0, 0, 255}));
  ImagePtr rgb = imageOf(kImageRgb, 3, 1, std::vector<uint8_t>(9, 0));
  from->transfer(0, 0, 2, *rgb);
  ImagePtr small = imageOf(kImageRgba, 1, 1, std::vector<uint8_t>(4, 0));
  from->transfer(0, 0, 2, *small);
  EXPECT_TRUE(log.has("warning: Transfer must be done on rgba images\n"));
  // No lerp is called in this test; transfer logs this same text when the sizes differ.
  EXPECT_TRUE(log.has("warning: Image lerp function only works on images with same dimensions\n"));
}

}  // namespace
}  // namespace quarix::test
