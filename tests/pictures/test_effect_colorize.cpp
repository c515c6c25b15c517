// effect_colorize's update: a false-colour copy of its input, made once,
// refreshed from the input chain on every update.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "images/image.h"
#include "pictures/effect_colorize.h"
#include "pictures/image_buffer_natives.h"

namespace quarix {
namespace {

// An input buffer whose own update counts its calls.
struct CountingSource {
  ImageBufferRecord record{};
  int updates = 0;
};

// param has to be the CountingSource itself, as SetUp stores it, not its record. The callback
// leaves the image alone, so each test decides what the input holds.
void countUpdate(void* param) { ++static_cast<CountingSource*>(param)->updates; }

void fillRgb(Image& image, uint8_t r, uint8_t g, uint8_t b) {
  // The buffer is treated as one run of three-byte pixels, so byteSize must be a multiple of
  // three.
  for (int64_t i = 0; i < image.byteSize; i += 3) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
  }
}

// What falseColor makes of one pixel.
std::array<uint8_t, 3> falseColourOf(uint8_t r, uint8_t g, uint8_t b) {
  // The expected colours come from Image::falseColor itself, so these tests check how the update
  // copies and refreshes, not the colour mapping.
  Image one(kImageRgb, 1, 1);
  fillRgb(one, r, g, b);
  one.falseColor();
  return {one.pixels[0], one.pixels[1], one.pixels[2]};
}

class Colorize : public ::testing::Test {
protected:
  void SetUp() override {
    // Initialising comes first, so that it cannot overwrite the param and callback set after it.
    initImageBuffer(&source.record);
    source.record.param = &source;
    source.record.updateCallback = reinterpret_cast<void*>(&countUpdate);
    initEffectColorize(&colorize);
  }
  void TearDown() override {
    // The effect goes first because its imageIn may still point at the source record.
    destroyImageBuffer(&colorize.base);
    destroyImageBuffer(&source.record);
  }
  void giveSource(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    // On the first call this deletes null, which does nothing. Later calls free the old image, so
    // an effect must read imageOut afresh on each update and not keep the pointer.
    delete source.record.imageOut;
    source.record.imageOut = new Image(kImageRgb, width, height);
    fillRgb(*source.record.imageOut, r, g, b);
  }

  CountingSource source;
  EffectColorizeRecord colorize{};
};

TEST_F(Colorize, InitialiserPointsTheCallbackAtItself) {
  // The callback receives only param, so param must lead back to the whole effect record.
  EXPECT_EQ(colorize.base.param, &colorize);
  EXPECT_EQ(colorize.base.updateCallback, reinterpret_cast<void*>(&colorizeUpdate));
  EXPECT_EQ(colorize.imageIn, nullptr);
  EXPECT_EQ(colorize.base.imageOut, nullptr);
  EXPECT_EQ(colorize.base.updated, 0u);
}

TEST_F(Colorize, WithoutInputOrInputImageNothingIsMade) {
  colorizeUpdate(&colorize);
  EXPECT_EQ(colorize.base.imageOut, nullptr);
  // The second case has an input record whose imageOut is still null. The input is updated before
  // its image is looked for, so the count rises although nothing is made.
  colorize.imageIn = &source.record;
  colorizeUpdate(&colorize);
  EXPECT_EQ(source.updates, 1) << "the input is asked to update first";
  EXPECT_EQ(colorize.base.imageOut, nullptr);
  EXPECT_EQ(colorize.base.updated, 0u);
}

TEST_F(Colorize, OutputIsAFalseColourCopyAndTheInputIsLeftAlone) {
  giveSource(3, 2, 200, 40, 10);
  colorize.imageIn = &source.record;
  colorizeUpdate(&colorize);
  const Image* out = colorize.base.imageOut;
  ASSERT_NE(out, nullptr);
  // The output must be an image of its own, since falseColor changes pixels in place.
  EXPECT_NE(out, source.record.imageOut);
  EXPECT_EQ(out->type, static_cast<uint32_t>(kImageRgb));
  EXPECT_EQ(out->width, 3);
  EXPECT_EQ(out->height, 2);
  EXPECT_EQ(colorize.base.native.x, 3.0f);
  EXPECT_EQ(colorize.base.native.y, 2.0f);
  const auto expected = falseColourOf(200, 40, 10);
  for (int64_t i = 0; i < out->byteSize; i += 3) {
    ASSERT_EQ(out->pixels[i], expected[0]);
    ASSERT_EQ(out->pixels[i + 1], expected[1]);
    ASSERT_EQ(out->pixels[i + 2], expected[2]);
  }
  EXPECT_EQ(source.record.imageOut->pixels[0], 200);
  EXPECT_GT(colorize.base.updated, 0u);
}

// Each update starts from the input again: colouring the previous output
// a second time would drift.
TEST_F(Colorize, EveryUpdateRecolorsTheCurrentInput) {
  giveSource(2, 2, 10, 10, 10);
  colorize.imageIn = &source.record;
  colorizeUpdate(&colorize);
  const Image* first = colorize.base.imageOut;
  // The same input image is overwritten, so only a new copy can give the expected colour.
  // Colouring the old output again would start from falseColourOf(10, 10, 10).
  fillRgb(*source.record.imageOut, 250, 250, 250);
  colorizeUpdate(&colorize);
  EXPECT_EQ(colorize.base.imageOut, first) << "the output is made once";
  const auto expected = falseColourOf(250, 250, 250);
  EXPECT_EQ(first->pixels[0], expected[0]);
  EXPECT_EQ(first->pixels[1], expected[1]);
  EXPECT_EQ(first->pixels[2], expected[2]);
  EXPECT_EQ(source.updates, 2);
}

// The output keeps its first size; a larger or smaller input copies only
// what both hold, never past either buffer.
TEST_F(Colorize, AnInputThatChangesSizeCopiesOnlyTheCommonBytes) {
  giveSource(2, 2, 10, 10, 10);
  colorize.imageIn = &source.record;
  colorizeUpdate(&colorize);
  // The new input holds 3 bytes and the output 12, so only the first pixel is replaced.
  giveSource(1, 1, 250, 250, 250);
  colorizeUpdate(&colorize);
  const Image* out = colorize.base.imageOut;
  ASSERT_EQ(out->width, 2);
  const auto bright = falseColourOf(250, 250, 250);
  // Colouring runs over the whole output, also over the part that got no new input. Those pixels
  // were coloured by the first update and are coloured again by the second.
  const auto dark = falseColourOf(falseColourOf(10, 10, 10)[0], falseColourOf(10, 10, 10)[1],
                                  falseColourOf(10, 10, 10)[2]);
  EXPECT_EQ(out->pixels[0], bright[0]) << "the common first pixel is the new input's";
  EXPECT_EQ(out->pixels[3], dark[0]) << "the rest is the old output coloured again";
  giveSource(4, 4, 250, 250, 250);
  colorizeUpdate(&colorize);
  EXPECT_EQ(colorize.base.imageOut->width, 2);
  // Byte 9 is the red of the fourth and last pixel, so the larger input has filled the output to
  // its end.
  EXPECT_EQ(colorize.base.imageOut->pixels[9], bright[0]);
}

TEST_F(Colorize, ChainsOfColorizersUpdateFromTheSourceOutwards) {
  giveSource(1, 1, 120, 60, 30);
  EffectColorizeRecord outer{};
  initEffectColorize(&outer);
  colorize.imageIn = &source.record;
  outer.imageIn = &colorize.base;
  // Only the outer effect is called. It updates colorize, which updates the source before copying,
  // so the colour has gone through falseColor twice when it arrives here.
  colorizeUpdate(&outer);
  EXPECT_EQ(source.updates, 1);
  ASSERT_NE(colorize.base.imageOut, nullptr);
  ASSERT_NE(outer.base.imageOut, nullptr);
  const auto once = falseColourOf(120, 60, 30);
  const auto twice = falseColourOf(once[0], once[1], once[2]);
  EXPECT_EQ(outer.base.imageOut->pixels[0], twice[0]);
  EXPECT_EQ(outer.base.imageOut->pixels[1], twice[1]);
  destroyImageBuffer(&outer.base);
}

TEST_F(Colorize, ItsOwnInputEndsWithoutRecursing) {
  // An effect that is its own input would call its own update without end unless the update
  // detects that it is already running or points at itself.
  colorize.imageIn = &colorize.base;
  colorizeUpdate(&colorize);
  EXPECT_EQ(colorize.base.imageOut, nullptr);
}

}  // namespace
}  // namespace quarix
