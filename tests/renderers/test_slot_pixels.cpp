// The pixels a slot takes to its page: the border of level 0, and the
// rectangles and means of the smaller levels, which never read a
// neighbour's pixels whatever the slot's place on the page.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderers/atlas/slot_pixels.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/texture.h"

namespace quarix {
namespace {

// Exercises SlotPixels::build, which turns a placement on a page and a picture into a list of
// levels, each with a rectangle and a pointer to its pixels. The helpers here reduce that list to
// plain values: rectangles for the geometry, byte vectors for the contents. Each picture has to
// outlive the SlotPixels reading it, because a level may point straight into the picture instead
// of into a copy.
struct Rect {
  int32_t level, x, y, width, height;
  bool operator==(const Rect&) const = default;
};

std::vector<Rect> rectsOf(const SlotPixels& pixels) {
  std::vector<Rect> rects;
  for (const SlotLevel& level : pixels.levels()) {
    rects.push_back({level.level, level.x, level.y, level.width, level.height});
  }
  return rects;
}

// Reads the level as tightly packed rows, with no padding between them. The index must be below
// levels().size(), as it is not checked.
std::vector<uint8_t> bytesOf(const SlotPixels& pixels, size_t index) {
  const SlotLevel& level = pixels.levels()[index];
  const size_t count = static_cast<size_t>(level.width) * level.height * pixels.bytesPerPixel();
  return std::vector<uint8_t>(level.pixels, level.pixels + count);
}

// Width and height are those of the slot, so with kSlotBordered the caller must include the border
// on both sides.
SlotPlacement place(int32_t format, int32_t flags, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t pageWidth, int32_t pageHeight) {
  return {format, flags, x, y, width, height, pageWidth, pageHeight};
}

TEST(SlotPixels, AnUnborderedSlotWithoutMipmapsIsThePictureItself) {
  const std::vector<uint8_t> picture = {1, 2, 3, 4, 5, 6};  // 2 × 1 RGB
  SlotPixels pixels;
  ASSERT_TRUE(pixels.build(place(kImageRgb, kSlotDedicated, 0, 0, 2, 1, 2, 1), picture.data()));
  EXPECT_EQ(rectsOf(pixels), (std::vector<Rect>{{0, 0, 0, 2, 1}}));
  EXPECT_EQ(pixels.levels()[0].pixels, picture.data()) << "not copied";
}

TEST(SlotPixels, ABorderedSlotRepeatsItsEdgesOrAddsZerosForOneChannel) {
  // 1 × 2 pictures: bottom row first.
  const std::vector<uint8_t> grey = {10, 20};
  const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
  // One pixel plus a border on each side. The pictures are two rows high, so the slot's height is
  // side + 1.
  const int32_t side = 1 + 2 * kAtlasBorder;
  SlotPixels pixels;
  ASSERT_TRUE(pixels.build(place(kImageRgba, kSlotBordered, 16, 32, side, side + 1, 512, 512), rgba.data()));
  EXPECT_EQ(rectsOf(pixels), (std::vector<Rect>{{0, 16, 32, side, side + 1}}));
  const std::vector<uint8_t> framed = bytesOf(pixels, 0);
  const auto at = [&](int32_t x, int32_t y, int32_t channel) {
    // Row-major index with four bytes a pixel, counted from the slot's own corner and not from its
    // place at (16, 32) on the page.
    return framed[static_cast<size_t>((y * side + x) * 4 + channel)];
  };
  EXPECT_EQ(at(0, 0, 0), 1) << "corner repeats the bottom row";
  EXPECT_EQ(at(side - 1, side, 3), 8) << "corner repeats the top row";
  // One row above the first picture pixel inside the border, so it is the second pixel, whose
  // first byte is 5.
  EXPECT_EQ(at(kAtlasBorder, kAtlasBorder + 1, 0), 5);

  // Building again on the same object replaces the earlier levels, so index 0 now means the
  // one-channel slot.
  ASSERT_TRUE(pixels.build(place(kImageOneChannel, kSlotBordered, 0, 0, side, side + 1, 512, 512), grey.data()));
  const std::vector<uint8_t> masked = bytesOf(pixels, 0);
  EXPECT_EQ(masked[0], 0) << "a mask fades out";
  EXPECT_EQ(masked[static_cast<size_t>(kAtlasBorder * side + kAtlasBorder)], 10);
}

TEST(SlotPixels, ADedicatedPageHalvesDownToOnePixelByMeans) {
  // 5 × 3 grey, rows bottom first; the odd column and row drop out of level
  // 1, as they do when GL halves a level.
  const std::vector<uint8_t> picture = {0, 10, 20, 30, 40,  //
                                        50, 60, 70, 80, 90,  //
                                        100, 110, 120, 130, 140};
  SlotPixels pixels;
  ASSERT_TRUE(pixels.build(place(kImageOneChannel, kSlotDedicated | kSlotMipmaps, 0, 0, 5, 3, 5, 3), picture.data()));
  // Each size is halved and rounded down, but not below one: 5 × 3, then 2 × 1, then 1 × 1. The
  // last texel is (30 + 50) / 4 counted over two texels only, that is 80 / 2 = 40.
  EXPECT_EQ(rectsOf(pixels), (std::vector<Rect>{{0, 0, 0, 5, 3}, {1, 0, 0, 2, 1}, {2, 0, 0, 1, 1}}));
  EXPECT_EQ(bytesOf(pixels, 1), (std::vector<uint8_t>{30, 50})) << "(0+10+50+60)/4, (20+30+70+80)/4";
  EXPECT_EQ(bytesOf(pixels, 2), (std::vector<uint8_t>{40})) << "one texel below stays one";
}

TEST(SlotPixels, ASharedSlotsLevelsCoverItsTexelsFromItsOwnPixelsOnly) {
  // A 3 × 2 RGB slot at (3, 1) on an 8 × 8 page: level 1 touches texels 1..2
  // by 0..1, each the mean of the slot's pixels it covers.
  std::vector<uint8_t> picture;
  // Pixel i is (10 * i, 100 + i, 200), three to a row, so a mean reveals which pixels went into
  // it. The constant blue would drop below 200 if anything outside the slot were averaged in as
  // zeros.
  for (int32_t i = 0; i < 6; ++i) picture.insert(picture.end(), {uint8_t(10 * i), uint8_t(100 + i), 200});
  SlotPixels pixels;
  // Halves are rounded up: level 1 texel (2, 0) averages pixels 1 and 2, giving green (101 + 102)
  // / 2 = 101.5, stored as 102. Level 3 averages red 15 and 30 to 22.5, stored as 23.
  ASSERT_TRUE(pixels.build(place(kImageRgb, kSlotMipmaps, 3, 1, 3, 2, 8, 8), picture.data()));
  const struct {
    Rect rect;
    std::vector<uint8_t> bytes;
    const char* why;
  } rows[] = {
      {{1, 1, 0, 2, 2},
       {0, 100, 200, 15, 102, 200, 30, 103, 200, 45, 105, 200},
       "texel (1, 0) covers only pixel (3, 1); (2, 0) pixels (4..5, 1); (1, 1) pixel (3, 2)"},
      {{2, 0, 0, 2, 1}, {15, 102, 200, 30, 104, 200}, "the means of the level above it, rounded"},
      {{3, 0, 0, 1, 1}, {23, 103, 200}, "down to the page's last level"},
  };
  // Level 0 plus the three rows above, as the 8 × 8 page halves to 4, 2 and 1. It must stop the
  // test on failure, because the loop indexes levels up to 3.
  ASSERT_EQ(pixels.levels().size(), 4u);
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(rectsOf(pixels)[i + 1], rows[i].rect) << rows[i].why;
    EXPECT_EQ(bytesOf(pixels, i + 1), rows[i].bytes) << rows[i].why;
  }
}

TEST(SlotPixels, RefusesWhatCannotBeLaidOut) {
  const std::vector<uint8_t> picture(64, 0);
  SlotPixels pixels;
  EXPECT_FALSE(pixels.build(place(0, 0, 0, 0, 2, 2, 2, 2), picture.data())) << "format outside 1..4";
  // The border takes all 16 pixels of the width, leaving a picture 0 wide and 4 high.
  EXPECT_FALSE(pixels.build(place(kImageRgba, kSlotBordered, 0, 0, 16, 20, 512, 512), picture.data()))
      << "no room inside the border";
  EXPECT_FALSE(pixels.build(place(kImageRgba, 0, 0, 0, 2, 2, 2, 2), nullptr));
  // A refused build leaves no levels behind for a caller to upload.
  EXPECT_TRUE(pixels.levels().empty());
}

}  // namespace
}  // namespace quarix
