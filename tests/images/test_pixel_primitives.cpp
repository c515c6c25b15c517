// The pixel primitives: resize, rotation, mirrors, crop, channel swaps,
// borders and the failure log.
#include "image_test_support.h"
#include "images/primitives/pixel_primitives.h"

namespace quarix::test {
namespace {

// Runs resize on tightly packed rows, with a row step of width x channels on both sides, and
// returns the target bytes. The success check is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
std::vector<uint8_t> resized(const std::vector<uint8_t>& source, int32_t sw, int32_t sh, int32_t channels,
                             int32_t dw, int32_t dh, int32_t interpolation) {
  // The target starts out full of 7s, a value no case expects, so a byte that resize leaves
  // unwritten shows up in the comparison.
  std::vector<uint8_t> out(static_cast<size_t>(dw * dh * channels), 7);
  EXPECT_TRUE(resize(source.data(), sw, sh, sw * channels, channels, out.data(), dw, dh, dw * channels,
                     interpolation));
  return out;
}

TEST(Resize, MapsCentresAndReplicatesEdges) {
  // Linear takes the source position (x + 0.5) * sw / dw - 0.5. Enlarging 2 to 4 gives -0.25,
  // 0.25, 0.75 and 1.25; the outer two are held at the edges, so 0 and 100 become 0, 25, 75, 100.
  // Halving 4 to 2 gives 0.5 and 2.5, so the second value is (200 + 255) / 2 = 227.5, rounded to
  // 228. Nearest drops the final half and the fraction: 1 and 3, hence 100 and 255.
  struct Case {
    std::vector<uint8_t> source;
    int32_t sw, sh, channels, dw, dh, interpolation;
    std::vector<uint8_t> expected;
    const char* why;
  } cases[] = {
      {{0, 100}, 2, 1, 1, 4, 1, 2, {0, 25, 75, 100}, "linear enlarging: quarter steps, edges held"},
      {{0, 100, 200, 255}, 4, 1, 1, 2, 1, 2, {50, 228}, "linear halving averages pairs (rounded)"},
      {{0, 100, 200, 255}, 4, 1, 1, 2, 1, 1, {100, 255}, "nearest halving"},
      {{0, 100}, 2, 1, 1, 4, 1, 1, {0, 0, 100, 100}, "nearest doubling"},
      {{0, 100}, 2, 1, 1, 4, 1, 9, {0, 25, 75, 100}, "codes other than 1 are linear"},
      {{10, 20, 30, 40}, 1, 4, 1, 1, 2, 2, {15, 35}, "vertical: rows like columns"},
      {{1, 2, 3, 4, 5, 6}, 2, 1, 3, 1, 1, 2, {3, 4, 5}, "three channels kept apart (rounded up at .5)"},
      {{9, 9, 9, 9}, 1, 1, 4, 3, 2, 2, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
       "one pixel fills everything"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resized(c.source, c.sw, c.sh, c.channels, c.dw, c.dh, c.interpolation), c.expected) << c.why;
  }
}

TEST(Rotate, QuarterTurnsTransposeEveryChannelCount) {
  // 3 x 2 buffer, values naming (column, row): 10 * row + column.
  for (int32_t channels : {1, 3, 4}) {
    std::vector<uint8_t> source;
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 3; ++x) {
        for (int32_t c = 0; c < channels; ++c) source.push_back(static_cast<uint8_t>(10 * y + x));
      }
    }
    // 255 does not occur among the source values, which end at 12, so pixels that were not written
    // stand out.
    std::vector<uint8_t> turned(source.size(), 255);
    // The target's sides are swapped, 2 wide and 3 high, and its row step follows its own width of
    // 2 pixels.
    ASSERT_TRUE(rotate(source.data(), 3, 2, 3 * channels, channels, turned.data(), 2, 3, 2 * channels, 90, 1.5, 1.5,
                       kInterpolationNearest));
    // new (x, y) = old (width - 1 - y, x)
    std::vector<uint8_t> expected;
    // For the first target row, y = 0, the source column is 2 - 0 = 2 and the source row is x,
    // which gives 2 and then 12.
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 2; ++x) {
        for (int32_t c = 0; c < channels; ++c) expected.push_back(static_cast<uint8_t>(10 * x + (2 - y)));
      }
    }
    EXPECT_EQ(turned, expected) << channels << " channels";
    // Turning back needs the sides swapped once more. Getting the source again shows that the two
    // turns go in opposite directions and lose no pixel.
    std::vector<uint8_t> back(source.size(), 255);
    ASSERT_TRUE(rotate(turned.data(), 2, 3, 2 * channels, channels, back.data(), 3, 2, 3 * channels, 270, 1.5, 1.5,
                       kInterpolationNearest));
    EXPECT_EQ(back, source) << "270 undoes 90, " << channels << " channels";
  }
}

TEST(Mirror, Kinds) {
  const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6};  // 3 x 2, one channel
  // Kind 0 reverses each row, kind 1 the order of the rows, and kind 2 does both, which for one
  // channel is the whole buffer read backwards.
  struct Case {
    int32_t kind;
    std::vector<uint8_t> expected;
  } cases[] = {{0, {3, 2, 1, 6, 5, 4}}, {1, {4, 5, 6, 1, 2, 3}}, {2, {6, 5, 4, 3, 2, 1}}};
  for (const Case& c : cases) {
    // mirror works in place, so every kind needs a fresh copy of the source.
    std::vector<uint8_t> buffer = source;
    EXPECT_TRUE(mirror(buffer.data(), 3, 1, 3, 2, c.kind));
    EXPECT_EQ(buffer, c.expected) << c.kind;
  }
  std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6};  // 2 x 1, three channels
  // The arguments after the buffer are row step, channels, width, height and kind. With three
  // channels whole pixels change places and the bytes inside a pixel keep their order.
  EXPECT_TRUE(mirror(rgb.data(), 6, 3, 2, 1, 0));
  EXPECT_EQ(rgb, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
}

TEST(Crop, RectangleFromTheTopOfABottomUpBuffer) {
  // 3 x 3 buffer, row 0 (bottom) = 1 2 3, row 2 (top) = 7 8 9.
  const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<uint8_t> out(4);
  // The offset is column 1, row 0 counted from the top. The rectangle therefore holds 8 9 above 5
  // 6, and as the result is bottom-up too, 5 6 comes first.
  EXPECT_TRUE(crop(source.data(), 3, 3, 3, 1, 1, 0, out.data(), 2, 2, 2));
  EXPECT_EQ(out, (std::vector<uint8_t>{5, 6, 8, 9}));
  // Row 2 from the top is buffer row 0. Only one row is written this time, so just the first two
  // bytes of the reused buffer are compared.
  EXPECT_TRUE(crop(source.data(), 3, 3, 3, 1, 0, 2, out.data(), 2, 2, 1));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 2), (std::vector<uint8_t>{1, 2}));
}

TEST(Channels, SwapsFillsAndGrey) {
  std::vector<uint8_t> rgba = {1, 2, 3, 4};
  const int32_t reverse[4] = {3, 2, 1, 0};
  EXPECT_TRUE(swapChannels_4Channel(rgba.data(), 4, 1, 1, reverse));
  EXPECT_EQ(rgba, (std::vector<uint8_t>{4, 3, 2, 1}));
  const std::vector<uint8_t> rgb = {1, 2, 3};
  std::vector<uint8_t> out(4);
  // Index 3 lies beyond the three source channels, so that place is filled with the value passed
  // last, 99.
  const int32_t bgra[4] = {2, 1, 0, 3};
  EXPECT_TRUE(swapChannels_3ChannelTo4Channel(rgb.data(), 3, 1, 1, out.data(), 4, bgra, 99));
  EXPECT_EQ(out, (std::vector<uint8_t>{3, 2, 1, 99}));
  const std::vector<uint8_t> grey = {7, 8};
  std::vector<uint8_t> expanded(6);
  EXPECT_TRUE(greyscaleToRGB(grey.data(), 2, 1, 2, expanded.data(), 6));
  EXPECT_EQ(expanded, (std::vector<uint8_t>{7, 7, 7, 8, 8, 8}));
  std::vector<uint8_t> plane = {5, 6};
  std::vector<uint8_t> four(8, 0);
  // The target pointer starts at the fourth byte of the first pixel, so the plane lands at offsets
  // 3 and 7 and the other channels keep their zeros.
  EXPECT_TRUE(copy_1ChannelInto4Channel(plane.data(), 2, four.data() + 3, 8, 2, 1));
  EXPECT_EQ(four, (std::vector<uint8_t>{0, 0, 0, 5, 0, 0, 0, 6}));
  std::vector<uint8_t> filled(6);
  const uint8_t values[3] = {1, 2, 3};
  EXPECT_TRUE(setChannels(values, filled.data(), 6, 2, 1, 3));
  EXPECT_EQ(filled, (std::vector<uint8_t>{1, 2, 3, 1, 2, 3}));
  // Three pixels of two channels would fit the 6-byte row, so it is the channel count that is
  // refused. resize and mirror differ here: they report success for a count they do not handle.
  EXPECT_FALSE(setChannels(values, filled.data(), 6, 3, 1, 2)) << "two channels: no success";
}

TEST(Borders, ReplicateAndConstant) {
  const std::vector<uint8_t> source = {1, 2};  // 2 x 1
  std::vector<uint8_t> out(4 * 3);
  // A 2 x 1 source in a 4 x 3 target with one row above and one column to the left. What remains
  // of the target size, one row below and one column to the right, is filled with 9 as well.
  EXPECT_TRUE(addBorder_1Channel(source.data(), 2, 2, 1, out.data(), 4, 4, 3, 1, 1, 9));
  EXPECT_EQ(out, (std::vector<uint8_t>{9, 9, 9, 9, 9, 1, 2, 9, 9, 9, 9, 9}));
  const std::vector<uint8_t> rgb = {1, 1, 1, 2, 2, 2};
  std::vector<uint8_t> wide(3 * 4);
  // No row above and one column to the left leave 4 - 2 - 1 = 1 column on the right. The pixels 1
  // 2 become 1 1 2 2, each outer one copied outwards with all its channels.
  EXPECT_TRUE(extendBorder_3Channel(rgb.data(), 6, 2, 1, wide.data(), 12, 4, 1, 0, 1));
  EXPECT_EQ(wide, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
}

TEST(Primitives, FailuresAreLoggedWithNameStatusFileAndLine) {
  LogCapture log;
  std::vector<uint8_t> buffer(16);
  EXPECT_FALSE(resize(buffer.data(), 0, 2, 4, 1, buffer.data(), 2, 2, 2, 2));
  EXPECT_FALSE(mirror(nullptr, 4, 1, 2, 2, 0));
  // Two pixels of four channels need 8 bytes, so the source step of 2 is too small, while the
  // target step of 8 is just enough.
  EXPECT_FALSE(copy_4Channel(buffer.data(), 2, buffer.data(), 8, 2, 1));
  const std::string text = log.text();
  // The search text ends at the colon before the line number, so edits to pixel_primitives.cpp do
  // not upset the test.
  EXPECT_NE(text.find("error: resize:width or height is zero or negative@pixel_primitives.cpp:"), std::string::npos)
      << text;
  EXPECT_NE(text.find("error: mirror:null pointer argument@pixel_primitives.cpp:"), std::string::npos);
  EXPECT_NE(text.find("error: copy_4Channel:row step is smaller than a row@pixel_primitives.cpp:"), std::string::npos);
  // Unsupported channel counts do nothing and report success.
  EXPECT_TRUE(resize(buffer.data(), 2, 2, 4, 2, buffer.data(), 2, 2, 4, 2));
  EXPECT_TRUE(mirror(buffer.data(), 4, 2, 2, 2, 0));
}

}  // namespace
}  // namespace quarix::test
