// The bitmap a drag image becomes: padded rows, blue first, opaque alpha.
#include <gtest/gtest.h>

#include "images/image.h"
#include "pictures/image_buffer_bitmap.h"

namespace quarix {
namespace {

// Converts small images with known bytes and reads the resulting bits at fixed offsets. RGB gives
// 24-bit rows padded to a multiple of four, so 5 pixels take 15 bytes and are stored in 16. RGBA
// gives 32 bits per pixel, and a grey image or a null buffer gives no bitmap.
TEST(ImageBitmap, PadsThreeByteRowsToFourAndSwapsRedAndBlue) {
  Image image(kImageRgb, 5, 2);
  ASSERT_NE(image.pixels, nullptr);
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t column = 0; column < 5; ++column) {
      uint8_t* pixel = image.row(row) + column * 3;
      // Red encodes the position, so a shifted row or column shows: row 1, column 4 is 14, found
      // third in its pixel after the swap.
      pixel[0] = static_cast<uint8_t>(10 * row + column);  // red
      pixel[1] = 100;
      pixel[2] = 200;
    }
  }
  const auto bitmap = imageToBitmap(image);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(bitmap->bitsPerPixel, 24);
  EXPECT_EQ(bitmap->rowBytes, 16);
  ASSERT_EQ(bitmap->bits.size(), 32u);
  // The second row's last pixel, then the padding byte after it.
  const uint8_t* last = bitmap->bits.data() + 16 + 4 * 3;
  EXPECT_EQ(last[0], 200);
  EXPECT_EQ(last[1], 100);
  EXPECT_EQ(last[2], 14);
  EXPECT_EQ(last[3], 0);
}

TEST(ImageBitmap, GivesFourByteBitmapsOpaqueAlphaAndRefusesOtherLayouts) {
  Image rgba(kImageRgba, 1, 1);
  ASSERT_NE(rgba.pixels, nullptr);
  rgba.pixels[0] = 1;
  rgba.pixels[1] = 2;
  rgba.pixels[2] = 3;
  // The source alpha is 0, so the 255 expected below can only come from the conversion.
  rgba.pixels[3] = 0;
  const auto bitmap = imageToBitmap(rgba);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(bitmap->bitsPerPixel, 32);
  EXPECT_EQ((std::vector<uint8_t>(bitmap->bits.begin(), bitmap->bits.end())), (std::vector<uint8_t>{3, 2, 1, 255}));

  Image grey(kImageGrey, 4, 4);
  EXPECT_FALSE(imageToBitmap(grey).has_value());
  EXPECT_FALSE(imageBufferToBitmap(nullptr).has_value());
}

}  // namespace
}  // namespace quarix
