// Textures, uploads, mipmaps, render targets and reading pixels back.
#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "gl_test_fixture.h"
#include "renderers/opengl/opengl_texture.h"
#include "renderers/render_target_crop.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

using OpenGLTextures = GlRendererTest;

// 2 × 2 RGBA, rows bottom first: red, green / blue, white.
const std::vector<uint8_t> kQuadrants = {255, 0, 0, 255, 0, 255, 0, 255,  //
                                         0, 0, 255, 255, 255, 255, 255, 255};

// Follows one texture through its life: create, upload, draw, update in part, draw again, drop.
// Byte counts are those of the pixels, here 2 · 2 · 4 = 16.
TEST_F(OpenGLTextures, TexturedQuadAndARectangleUpdate) {
  Texture* texture = renderer_->textureCreate(kImageRgba, 0, 2, 2);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(renderer_->textureCount, 1);
  EXPECT_EQ(renderer_->textureBytes, 16);
  ASSERT_EQ(renderer_->textureUpdateRect(texture, 0, 0, 2, 2, kQuadrants.data()), 0);
  MeshComponent* pictured = quad(0, 0, kWidth, kHeight);
  pictured->material.texture[0].texture = texture;
  renderer_->beginFrame();
  draw(pictured);
  // The probes lie near the corners, well away from the middle, where linear filtering could mix
  // neighbouring texels.
  EXPECT_TRUE(near(pixel(16, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(112, 16), {0, 255, 0, 255}));
  EXPECT_TRUE(near(pixel(16, 112), {0, 0, 255, 255}));
  EXPECT_TRUE(near(pixel(112, 112), {255, 255, 255, 255}));

  const uint8_t yellow[4] = {255, 255, 0, 255};
  // Only the white texel at (1, 1) is replaced. The red one probed below shows that the rest of
  // the texture is kept.
  ASSERT_EQ(renderer_->textureUpdateRect(texture, 1, 1, 1, 1, yellow), 0);
  draw(pictured, 0xFFFFFF80, 0);  // the tint reaches textured draws too
  // Mode 0 writes the source without blending, so the tint's alpha of 0x80 arrives in the window
  // as 128.
  EXPECT_TRUE(near(pixel(112, 112), {255, 255, 0, 128}, true));
  EXPECT_TRUE(near(pixel(16, 16), {255, 0, 0, 128}, true));
  // Column 1 plus a width of 2 ends at 3, past the texture's 2 columns. The array holds a single
  // pixel, so the rectangle has to be refused before the data is read.
  EXPECT_EQ(renderer_->textureUpdateRect(texture, 1, 1, 2, 1, yellow), -1) << "outside the texture";

  // textureDrop releases the renderer's side and lowers the count; the Texture object still
  // belongs to the caller, who deletes it afterwards. The reverse order would hand the renderer a
  // dead pointer.
  ASSERT_EQ(renderer_->textureDrop(texture), 0);
  EXPECT_EQ(renderer_->textureCount, 0);
  delete texture;
  EXPECT_EQ(renderer_->textureCreate(0, 0, 2, 2), nullptr) << "format outside 1..4";
}

// The bytes must come back in the order they went in, so for BGR any reordering done on upload has
// to be undone on reading.
TEST_F(OpenGLTextures, FormatsReadBackAsUploaded) {
  const struct {
    int32_t format;
    std::vector<uint8_t> pixels;  // 2 × 1
  } rows[] = {
      {kImageOneChannel, {17, 200}},
      {kImageRgb, {1, 2, 3, 4, 5, 6}},
      {kImageBgr, {10, 20, 30, 40, 50, 60}},
      {kImageRgba, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& row : rows) {
    Texture* texture = renderer_->textureCreate(row.format, 0, 2, 1);
    ASSERT_NE(texture, nullptr) << row.format;
    ASSERT_EQ(renderer_->textureUpdateRect(texture, 0, 0, 2, 1, row.pixels.data()), 0);
    // The buffer has exactly the size of the row's pixels and is filled with 0xEE, a value that
    // occurs in none of the rows, so a byte that was not written shows up as a difference.
    std::vector<uint8_t> back(row.pixels.size(), 0xEE);
    ASSERT_EQ(renderer_->readTexturePixels(texture, 0, 0, 2, 1, back.data()), 0);
    EXPECT_EQ(back, row.pixels) << "format " << row.format;
    renderer_->textureDrop(texture);
    delete texture;
  }
}

TEST_F(OpenGLTextures, ReadingBackHonoursTheRectangle) {
  Texture* texture = renderer_->textureCreate(kImageRgba, 0, 2, 2);
  ASSERT_NE(texture, nullptr);
  renderer_->textureUpdateRect(texture, 0, 0, 2, 2, kQuadrants.data());
  uint8_t one[4] = {};
  // Pixel (1, 1) is the last of the four, white. The buffer has room for this one pixel only, so
  // reading the whole texture into it would overrun it.
  ASSERT_EQ(renderer_->readTexturePixels(texture, 1, 1, 1, 1, one), 0);
  EXPECT_EQ(std::vector<uint8_t>(one, one + 4), (std::vector<uint8_t>{255, 255, 255, 255})) << "one pixel, no more";
  uint8_t column[8] = {};
  // Column 0 over both rows gives red, then blue. The rows are packed closely at the width of the
  // rectangle, so the green and white texels beside them do not appear.
  ASSERT_EQ(renderer_->readTexturePixels(texture, 0, 0, 1, 2, column), 0);
  EXPECT_EQ(std::vector<uint8_t>(column, column + 8), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}))
      << "bottom row first";
  EXPECT_EQ(renderer_->readTexturePixels(texture, 1, 0, 2, 1, column), -1) << "past the right edge";
  renderer_->textureDrop(texture);
  delete texture;
}

TEST_F(OpenGLTextures, MipmapsFollowTheFlagAndTheSetting) {
  Texture* mipmapped = renderer_->textureCreate(kImageRgba, kTextureMipmaps, 4, 4);
  ASSERT_NE(mipmapped, nullptr);
  EXPECT_TRUE(mipmapped->hasMipmaps);
  GLint filter = 0;
  // The query reads whichever texture is bound, so it relies on textureCreate leaving the new
  // texture bound.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR_MIPMAP_NEAREST);
  renderer_->textureDrop(mipmapped);
  delete mipmapped;

  class NoMipmapping : public TestEnvironment {
  public:
    bool useMipmapping() const override { return false; }
  } noMipmapping;
  // The replacement is in place only while the second texture is made, so that the same flag meets
  // a setting that forbids mipmaps. Both have to agree before mipmaps are made.
  services().install<RendererEnvironment>(&noMipmapping);
  Texture* plain = renderer_->textureCreate(kImageRgba, kTextureMipmaps, 4, 4);
  // The fixture's environment goes back before the next assertion: a failed ASSERT returns at
  // once, and the registry would be left pointing at a local that no longer exists.
  services().install<RendererEnvironment>(&environment_);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->hasMipmaps);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  // Without mipmaps the filter must not name them: GL treats a texture with a mipmap filter and
  // missing levels as incomplete and does not sample it properly.
  EXPECT_EQ(filter, GL_LINEAR);
  renderer_->textureDrop(plain);
  delete plain;
}

TEST_F(OpenGLTextures, SoftwareMipmapsHalveEachLevel) {
  // Forces the renderer's own reduction instead of the driver's, which makes the exact texels of
  // each level predictable.
  renderer_->useSoftwareMipmaps(true);
  Texture* texture = renderer_->textureCreate(kImageRgba, kTextureMipmaps, 4, 2);
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(static_cast<OpenGLTexture*>(texture)->hardwareMipmaps);
  // Columns 0-1 red, 2-3 blue, on both rows.
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 8; ++i) {
    // i counts pixels row by row, four to a row, so i % 4 is the column: 0 and 1 are red, 2 and 3
    // blue.
    const bool left = i % 4 < 2;
    pixels.insert(pixels.end(), {uint8_t(left ? 255 : 0), 0, uint8_t(left ? 0 : 255), 255});
  }
  ASSERT_EQ(renderer_->textureUpdateRect(texture, 0, 0, 4, 2, pixels.data()), 0);
  // GL's level queries work on the texture bound to the active unit, so both are chosen explicitly
  // here.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->textureId);
  // A 4 × 2 texture shrinks to 2 × 1 and then 1 × 1, a side of 1 staying at 1. Level 2 is pure
  // blue although level 1 holds red and blue: a texel is picked, not averaged, which would give a
  // purple of about 128, 0, 128.
  const struct {
    GLint level;
    GLint width, height;
    std::vector<uint8_t> expected;
  } levels[] = {
      {1, 2, 1, {255, 0, 0, 255, 0, 0, 255, 255}},
      {2, 1, 1, {0, 0, 255, 255}},
  };
  for (const auto& level : levels) {
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level.level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level.level, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, level.width) << "level " << level.level;
    EXPECT_EQ(height, level.height) << "level " << level.level;
    std::vector<uint8_t> read(level.expected.size(), 0);
    glGetTexImage(GL_TEXTURE_2D, level.level, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, level.expected) << "level " << level.level;
  }
  renderer_->textureDrop(texture);
  delete texture;
}

// What each level of a texture holds, read back as RGBA.
std::vector<uint8_t> levelPixels(Texture* texture, GLint level, size_t pixels) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->textureId);
  // glGetTexImage takes no buffer size and writes the entire level, so pixels must be at least the
  // level's width times height. The 0xEE filling exposes anything left unwritten.
  std::vector<uint8_t> read(pixels * 4, 0xEE);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
  return read;
}

std::vector<uint8_t> repeated(std::vector<uint8_t> pixel, size_t count) {
  std::vector<uint8_t> all;
  // For example, red with a count of 16 gives the 64 bytes of a full 4 × 4 level.
  for (size_t i = 0; i < count; ++i) all.insert(all.end(), pixel.begin(), pixel.end());
  return all;
}

TEST_F(OpenGLTextures, LevelUploadsReplaceOneLevelAndMakeNoMipmaps) {
  Texture* texture = renderer_->textureCreate(kImageRgba, kTextureMipmaps, 4, 4);
  ASSERT_NE(texture, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->textureId);
  for (GLint level : {1, 2}) {
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    // The side halves with each level: 4 >> 1 = 2 and 4 >> 2 = 1. Storage for the levels has to
    // exist from the start, since a single level can be uploaded on its own.
    EXPECT_EQ(width, 4 >> level) << "level " << level << " exists before any upload";
  }
  const std::vector<uint8_t> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255}, green = {0, 255, 0, 255};
  ASSERT_EQ(renderer_->textureUpdateRect(texture, 0, 0, 4, 4, repeated(red, 16).data()), 0);
  ASSERT_EQ(levelPixels(texture, 1, 4), repeated(red, 4)) << "an update makes the mipmaps";

  // Level 0 turns blue while level 1 keeps the red made by the earlier update. That mismatch is
  // the proof that a level upload does not rebuild the smaller levels.
  ASSERT_EQ(renderer_->textureUpdateLevel(texture, 0, 0, 0, 4, 4, repeated(blue, 16).data()), 0);
  EXPECT_EQ(levelPixels(texture, 0, 16), repeated(blue, 16));
  EXPECT_EQ(levelPixels(texture, 1, 4), repeated(red, 4)) << "a level upload makes none";
  ASSERT_EQ(renderer_->textureUpdateLevel(texture, 1, 1, 0, 1, 1, green.data()), 0);
  std::vector<uint8_t> expected = repeated(red, 4);
  // The green texel went to x = 1, y = 0 of level 1, so it is the second pixel and starts at byte
  // 4.
  std::copy(green.begin(), green.end(), expected.begin() + 4);
  EXPECT_EQ(levelPixels(texture, 1, 4), expected) << "the rectangle only";
  ASSERT_EQ(renderer_->textureUpdateLevel(texture, 2, 0, 0, 1, 1, green.data()), 0) << "the 1 x 1 level";

  // x = 2 would fit in level 0, but level 1 is only 2 wide. The rectangle is checked against the
  // size of the level it names.
  EXPECT_EQ(renderer_->textureUpdateLevel(texture, 1, 2, 0, 1, 1, green.data()), -1) << "outside level 1";
  // A 4 × 4 texture ends with its 1 × 1 level, number 2.
  EXPECT_EQ(renderer_->textureUpdateLevel(texture, 3, 0, 0, 1, 1, green.data()), -1) << "no level 3";
  EXPECT_EQ(renderer_->textureUpdateLevel(texture, 0, 0, 0, 1, 1, nullptr), -1);
  renderer_->textureDrop(texture);
  delete texture;

  Texture* plain = renderer_->textureCreate(kImageRgba, 0, 4, 4);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(renderer_->textureUpdateLevel(plain, 1, 0, 0, 1, 1, green.data()), -1) << "no mipmaps, no level 1";
  renderer_->textureDrop(plain);
  delete plain;
}

TEST_F(OpenGLTextures, DroppingAnActiveRenderTargetGoesBackToTheWindow) {
  Texture* target = renderer_->textureCreate(kImageRgba, kTextureRenderTarget, 64, 64);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(renderer_->setRenderTarget(target), 0);
  renderer_->textureDrop(target);
  delete target;
  // Starts at −1 so that a query that wrote nothing could not pass for 0, the window's own
  // framebuffer.
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  EXPECT_EQ(framebuffer, 0);
  renderer_->setClearColor(0x00FF00FF);
  // Clearing and probing show that drawing really reaches the window again, beyond what the
  // binding says.
  renderer_->beginFrame();
  EXPECT_TRUE(near(pixel(10, 10), {0, 255, 0, 255}));
}

// A 300 × 200 picture drawn into a 512 × 256 target: red on its left half,
// blue on its right, the rest of the target cleared black.
TEST_F(OpenGLTextures, RenderTargetReadBackAndItsCrop) {
  constexpr int32_t kPictureWidth = 300, kPictureHeight = 200;
  // 300 rounds up to 512 and 200 to 256, which leaves unused space to the right of the picture and
  // above it.
  const int32_t paddedWidth = powerOfTwoAtLeast(kPictureWidth);
  const int32_t paddedHeight = powerOfTwoAtLeast(kPictureHeight);
  ASSERT_EQ(paddedWidth, 512);
  ASSERT_EQ(paddedHeight, 256);
  Texture* target = renderer_->textureCreate(kImageRgba, kTextureRenderTarget, paddedWidth, paddedHeight);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->flags & kTextureRenderTarget, kTextureRenderTarget);
  ASSERT_EQ(renderer_->setRenderTarget(target), 0);
  EXPECT_NE(static_cast<OpenGLTexture*>(target)->framebuffer, 0u) << log_.text();
  EXPECT_EQ(target->flags & kTextureRenderTarget, kTextureRenderTarget) << "set-up kept apart from the flag";
  // The viewport confines the drawing to the picture, but glClear ignores it. beginFrame therefore
  // blackens the whole 512 × 256 target, as the probes outside the picture expect.
  renderer_->setViewport(0, 0, kPictureWidth, kPictureHeight);
  renderer_->setClearColor(0x000000FF);
  useWindowProjection(kPictureWidth, kPictureHeight);
  renderer_->beginFrame();
  draw(quad(0, 0, 150, kPictureHeight), 0xFF0000FF);
  draw(quad(150, 0, kPictureWidth, kPictureHeight), 0x0000FFFF);
  EXPECT_EQ(renderer_->endFrame(), 0) << "no swap while drawing into a texture";
  ASSERT_EQ(renderer_->setRenderTarget(nullptr), 0);

  std::vector<uint8_t> whole(static_cast<size_t>(paddedWidth) * paddedHeight * 4);
  ASSERT_EQ(renderer_->readTexturePixels(target, 0, 0, paddedWidth, paddedHeight, whole.data()), 0);
  // Rows are read back from the bottom, so pixel (x, row) starts at byte (row · 512 + x) · 4.
  auto bottomUp = [&](int32_t x, int32_t row) {
    const uint8_t* p = &whole[(static_cast<size_t>(row) * paddedWidth + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  EXPECT_TRUE(near(bottomUp(10, 0), {255, 0, 0, 255})) << "the picture starts at the bottom row";
  EXPECT_TRUE(near(bottomUp(290, 199), {0, 0, 255, 255}));
  EXPECT_TRUE(near(bottomUp(10, 220), {0, 0, 0, 255})) << "above the picture";
  EXPECT_TRUE(near(bottomUp(400, 10), {0, 0, 0, 255})) << "right of the picture";

  // The crop, counted from the top of the read-back, lands on the picture.
  const CropRect crop = renderTargetCrop(0, 0, kPictureWidth, kPictureHeight, paddedHeight);
  // Counted from the top, the picture begins below the unused rows: 256 − 200 = 56.
  EXPECT_EQ(crop.y, 56);
  // Turns a row counted from the top into one counted from the bottom. Row 56 becomes 255 − 56 =
  // 199, the picture's top row, while row 55 becomes 200, the first black row above it.
  auto topDown = [&](int32_t x, int32_t rowFromTop) { return bottomUp(x, paddedHeight - 1 - rowFromTop); };
  EXPECT_TRUE(near(topDown(crop.x + 10, crop.y), {255, 0, 0, 255})) << "first row of the crop";
  EXPECT_TRUE(near(topDown(crop.x + 290, crop.y + crop.height - 1), {0, 0, 255, 255})) << "last row of the crop";
  EXPECT_TRUE(near(topDown(crop.x + 10, crop.y - 1), {0, 0, 0, 255})) << "just above the crop";

  // The picture alone, read as a rectangle.
  std::vector<uint8_t> picture(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
  ASSERT_EQ(renderer_->readTexturePixels(target, 0, 0, kPictureWidth, kPictureHeight, picture.data()), 0);
  // The rows of this read are 300 pixels wide, not 512, so the last four bytes are pixel (299,
  // 199), in the blue half.
  const uint8_t* last = &picture[picture.size() - 4];
  EXPECT_TRUE(near({last[0], last[1], last[2], last[3]}, {0, 0, 255, 255}));

  // Drawn onto the window, the target shows its picture.
  renderer_->setViewport(0, 0, kWidth, kHeight);
  // Viewport and projection were both set to the picture's size and must both return to the
  // window's before the target is shown there.
  useWindowProjection();
  renderer_->beginFrame();
  MeshComponent* shown = quad(0, 0, kWidth, kHeight);
  shown->material.texture[0].texture = target;
  draw(shown);
  // The quad shows the whole target, unused margin included, so the probe stays close to the
  // bottom left corner, where the red half begins.
  EXPECT_TRUE(near(pixel(5, 5), {255, 0, 0, 255}));
  renderer_->textureDrop(target);
  delete target;
}

}  // namespace
}  // namespace quarix
