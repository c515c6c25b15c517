// Fills, random patterns, bricks, cells, Perlin noise, normal maps, blurs
// and painting, on tiny images with hand-computed bytes.
#include "image_test_support.h"
#include "support/random_generator.h"

namespace quarix::test {
namespace {

// The bytes are laid into the buffer as given, row 0 first, with no check of their number. A
// caller must not pass more than the image holds.
ImagePtr imageOf(uint32_t type, int32_t width, int32_t height, const std::vector<uint8_t>& bytes) {
  ImagePtr image(newImage(type, width, height));
  std::copy(bytes.begin(), bytes.end(), image->pixels);
  return image;
}

TEST(Random, SharedGeneratorSequence) {
  // The braces below evaluate their calls from left to right, so the four values are compared in
  // the order they were drawn. Shifted right by 7 they become 0, 144, 49 and 207, the bytes of the
  // noise cases in the table.
  seedRandomGenerator(1);
  EXPECT_EQ((std::vector<int32_t>{nextRandom15(), nextRandom15(), nextRandom15(), nextRandom15()}),
            (std::vector<int32_t>{41, 18467, 6334, 26500}));
}

// One row of the table. The function pointer accepts only lambdas that capture nothing, so a case
// has to write its arguments out in the lambda, and before and after must both fill width x height
// x channels bytes.
struct PatternCase {
  const char* why;
  uint32_t type;
  int32_t width, height;
  std::vector<uint8_t> before;
  void (*apply)(Image&);
  std::vector<uint8_t> after;
};

TEST(PatternOperations, Table) {
  // Some results worked out: one cell point gives distances 0, 1, 2, 3, stretched so that 3
  // becomes 255, hence steps of 85. Tiled, they are 0, 1, 2, 1, and half of 255 is cut to 127. The
  // clamped row blur counts the edge pixel twice, (90 + 90 + 0) / 3 = 60, while the wrapped one
  // counts it once, 30. Dimple and brush with radius 2 keep three quarters at distance 1: 10 + 75
  // = 85, and 16 becomes 12.
  const PatternCase cases[] = {
      {"fill takes the lowest byte into grey pixels", kImageGrey, 2, 1, {0, 0}, [](Image& i) { i.fill(0x112233AB); },
       {0xAB, 0xAB}},
      {"fill rect is clamped", kImageRgba, 2, 1, {0, 0, 0, 0, 0, 0, 0, 0},
       [](Image& i) { i.fillRect(1, -4, 9, 9, 0x11223344); }, {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
      {"noise from seed 1: the values shifted by 7", kImageGrey, 2, 2, {9, 9, 9, 9},
       [](Image& i) { i.noise(0, 0, 2, 2, 1); }, {0, 144, 49, 207}},
      {"noise leaves alpha", kImageRgba, 1, 1, {9, 9, 9, 9}, [](Image& i) { i.noise(0, 0, 1, 1, 1); },
       {0, 144, 49, 9}},
      {"noise blocks: two cells of three random bytes", kImageRgb, 4, 1, std::vector<uint8_t>(12, 9),
       [](Image& i) { i.noiseBlocks(0, 0, 4, 1, 1, 2, 1); }, {0, 144, 49, 0, 144, 49, 207, 149, 122, 207, 149, 122}},
      {"noise blocks with more columns than pixels do nothing", kImageGrey, 2, 1, {9, 9},
       [](Image& i) { i.noiseBlocks(0, 0, 2, 1, 1, 3, 1); }, {9, 9}},
      {"points: white, then black where the random values land", kImageGrey, 4, 1, {9, 9, 9, 9},
       // seed 1: column 1 + trunc(4 * 41 / 32767) = 1, row trunc(18467 / 32767) = 0
       [](Image& i) { i.points(0, 0, 4, 1, 1, 1); }, {255, 0, 255, 255}},
      {"bricks: mortar rows and joints, odd rows shifted", kImageGrey, 4, 4, std::vector<uint8_t>(16, 9),
       [](Image& i) {
         // The layout itself is checked in BricksInColour, where the two colours can be told
         // apart.
         i.brick(2, 1, 1);
         i.invert();  // grey pixels take 0xFF from both colours: invert to see them
       },
       std::vector<uint8_t>(16, 0)},
      {"cell noise: one point at (0, 0)", kImageGrey, 4, 1, {9, 9, 9, 9},
       [](Image& i) { i.cellNoise(1, 1, false); }, {0, 85, 170, 255}},
      {"cell noise tiles: the far edge is near the point", kImageGrey, 4, 1, {9, 9, 9, 9},
       [](Image& i) { i.cellNoise(1, 1, true); }, {0, 127, 255, 127}},
      {"cell noise without points gives 0", kImageGrey, 2, 1, {9, 9}, [](Image& i) { i.cellNoise(0, 1, false); },
       {0, 0}},
      {"normal map of a flat image", kImageRgba, 2, 1, {50, 1, 2, 3, 50, 4, 5, 6},
       [](Image& i) { i.normalMap(false); }, {128, 128, 255, 3, 128, 128, 255, 6}},
      {"normal map slope: height 255 beside 0", kImageRgb, 2, 1, {255, 0, 0, 0, 0, 0},
       [](Image& i) { i.normalMap(true); }, {128, 0, 255, 128, 0, 255}},
      {"fast blur radius 0 does nothing", kImageRgb, 2, 1, {0, 0, 0, 90, 90, 90},
       [](Image& i) { i.fastBlur(0); }, {0, 0, 0, 90, 90, 90}},
      {"fast blur radius 1, edges clamped", kImageRgb, 3, 1, {0, 0, 0, 90, 90, 90, 0, 0, 0},
       [](Image& i) { i.fastBlur(1); }, {30, 30, 30, 30, 30, 30, 30, 30, 30}},
      {"row blur clamped", kImageRgb, 4, 1, {90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       [](Image& i) { i.horizontalBlur(1, false); }, {60, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"row blur wrapped", kImageRgb, 4, 1, {90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       [](Image& i) { i.horizontalBlur(1, true); }, {30, 0, 0, 30, 0, 0, 0, 0, 0, 30, 0, 0}},
      {"row blur radius 0 does nothing", kImageRgb, 1, 1, {1, 2, 3}, [](Image& i) { i.horizontalBlur(0, true); },
       {1, 2, 3}},
      {"dimple brightens by distance", kImageGrey, 4, 1, {10, 10, 10, 10},
       [](Image& i) { i.dimple(0, 0, 2, 100); }, {110, 85, 10, 10}},
      {"red eye: pure red loses its red", kImageRgb, 2, 1, {255, 0, 0, 0, 200, 0},
       [](Image& i) { i.redEye(0, 0, 2, 1, 0); }, {0, 0, 0, 0, 200, 0}},
      {"brush: the centre takes the colour", kImageRgba, 3, 1, std::vector<uint8_t>(12, 0),
       [](Image& i) { i.brush(0, 0, 2, 0x102030FF); }, {16, 32, 48, 255, 12, 24, 36, 191, 0, 0, 0, 0}},
  };
  for (const PatternCase& c : cases) {
    // Every case gets its own image. The noise cases also name their seed, so their bytes do not
    // depend on which cases ran before.
    ImagePtr image = imageOf(c.type, c.width, c.height, c.before);
    c.apply(*image);
    EXPECT_EQ(bytesOfImage(*image), c.after) << c.why;
  }
}

TEST(PatternOperations, BricksInColour) {
  // The four rows hold two courses, each one mortar row and one brick row. A brick is as wide as
  // the image, four pixels, so the half-brick shift of the second course moves its joint from
  // column 0 to column 2.
  ImagePtr image(newImage(kImageRgb, 4, 4));
  image->brick(2, 1, 1);
  // Buffer rows: mortar rows 0 and 2; joints at column 0 (rows 0-2) and,
  // shifted by half a brick, column 2 (rows 2-3).
  const char* expected[4] = {"####", "#...", "####", "..#."};
  for (int32_t y = 0; y < 4; ++y) {
    std::string row;
    // Red alone is enough to tell the two colours apart: it is 255 in the mortar and something
    // else in the bricks.
    for (int32_t x = 0; x < 4; ++x) row += image->pixel(x, y)[0] == 255 ? '#' : '.';
    EXPECT_EQ(row, expected[y]) << "row " << y;
  }
}

TEST(PatternOperations, PerlinFillsTheRectangleWithTheFullRange) {
  for (bool tile : {true, false}) {
    LogCapture log;
    ImagePtr image(newImage(kImageRgba, 16, 16));
    // A value that differs from both 0 and 255 is set first, so an alpha overwritten by the noise
    // would be noticed.
    image->setAlpha(77);
    // The shared generator is seeded right before the call, and again before the second one below,
    // so that both start from the same state. Any draw in between would change the field.
    seedRandomGenerator(5);
    image->perlin(0, 0, 16, 8, 2.0f, 2.0f, 3, tile);
    // The two start at the opposite ends, so the first pixel sets both.
    uint8_t lowest = 255;
    uint8_t highest = 0;
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        const uint8_t* p = image->pixel(x, y);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[3], 77) << "alpha kept";
        lowest = std::min(lowest, p[0]);
        highest = std::max(highest, p[0]);
      }
    }
    // Both ends must be reached exactly, so the field has to be stretched to its own minimum and
    // maximum and not merely kept within 0 to 255.
    EXPECT_EQ(lowest, 0) << tile;
    EXPECT_EQ(highest, 255) << tile;
    // The rectangle covers rows 0 to 7, so row 8 is the first one that must still hold the 0 of a
    // new image.
    EXPECT_EQ(image->pixel(0, 8)[0], 0) << "outside the rectangle";
    // The line belongs to the non-tiling pass alone. The capture is made anew in each pass, so
    // neither sees the other's log.
    EXPECT_EQ(log.has("info: Using non tiling perlin noise 2.000000 2.000000 3 \n"), !tile);
    // The same seed gives the same field.
    ImagePtr again(newImage(kImageRgba, 16, 16));
    again->setAlpha(77);
    seedRandomGenerator(5);
    again->perlin(0, 0, 16, 8, 2.0f, 2.0f, 3, tile);
    // The whole buffers are compared, so alpha and the rows outside the rectangle must agree as
    // well.
    EXPECT_EQ(bytesOfImage(*again), bytesOfImage(*image));
  }
}

TEST(PatternOperations, BrushIsTimed) {
  LogCapture log;
  ImagePtr image(newImage(kImageRgba, 4, 4));
  image->brush(1, 1, 1.5f, 0xFFFFFFFF);
  // Only the fixed start of the line is looked for, since the time after it differs from run to
  // run.
  EXPECT_TRUE(log.has("info: Brush ; "));
}

}  // namespace
}  // namespace quarix::test
