// Alpha hit masks: thresholds per layout, row order, and the point's scaling
// into mask pixels.
#include <gtest/gtest.h>

#include "images/image.h"
#include "pictures/alpha_hit_mask.h"

namespace quarix {
namespace {

TEST(AlphaHitMask, UsesTheThresholdOfItsLayout) {
  struct Case {
    uint32_t type;
    uint8_t value;
    bool solid;
  };
  const Case cases[] = {
      {kImageGrey, 60, false}, {kImageGrey, 61, true}, {kImageRgba, 64, false}, {kImageRgba, 65, true},
  };
  for (const Case& c : cases) {
    Image picture(c.type, 1, 1);
    picture.pixels[picture.bytesPerPixel - 1] = c.value;
    auto mask = buildAlphaHitMask(picture);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->solidAt(0, 0), c.solid) << c.type << " " << int(c.value);
  }
  Image rgb(kImageRgb, 4, 4);
  EXPECT_EQ(buildAlphaHitMask(rgb), nullptr) << "no alpha: hit everywhere";
}

// 40 x 2 RGBA: the top row solid, the bottom transparent (rows bottom-up),
// so the top row's bits cross a word boundary.
void makeTopRowSolid(Image& picture) {
  for (int32_t x = 0; x < 40; ++x) picture.pixel(x, 1)[3] = 255;
}

TEST(AlphaHitMask, CountsRowsFromTheTop) {
  Image picture(kImageRgba, 40, 2);
  makeTopRowSolid(picture);
  auto mask = buildAlphaHitMask(picture);
  for (int32_t x : {0, 31, 32, 39}) {
    EXPECT_TRUE(mask->solidAt(x, 0)) << x;
    EXPECT_FALSE(mask->solidAt(x, 1)) << x;
  }
  EXPECT_FALSE(mask->solidAt(40, 0)) << "outside";
}

TEST(PictureHit, ScalesThePointIntoThePicture) {
  Image picture(kImageRgba, 40, 2);
  makeTopRowSolid(picture);
  auto mask = buildAlphaHitMask(picture);
  const Vec2 size{80.0f, 40.0f};
  struct Case {
    Vec2 point;
    Vec2 native;
    bool hit;
  };
  const Case cases[] = {
      {{10, 5}, {40, 2}, true},     {{10, 25}, {40, 2}, false}, {{79.9f, 19}, {40, 2}, true},
      {{80, 5}, {40, 2}, false},    {{-1, 5}, {40, 2}, false},  {{10, 40}, {40, 2}, false},
      // Decoded at half size: native is smaller than the mask, which is
      // still read in its own pixels.
      {{70, 5}, {20, 1}, true},     {{70, 25}, {20, 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictureHitAt(mask.get(), c.point, size, c.native), c.hit) << c.point.x << "," << c.point.y;
  }
  EXPECT_TRUE(pictureHitAt(nullptr, {10, 25}, size, {40, 2})) << "no mask: the rectangle";
  EXPECT_FALSE(pictureHitAt(nullptr, {10, 25}, {0, 0}, {40, 2}));
}

}  // namespace
}  // namespace quarix
