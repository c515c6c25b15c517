// Gathered 2-D draws on the screen: the order of overlapping quads across
// pages, blend modes, uploads, meshes drawn alone and render targets, and
// the very pixels a quad gives when drawn alone.
#include <GL/glew.h>

#include <array>
#include <cmath>
#include <vector>

#include "gl_test_fixture.h"
#include "renderers/texture.h"

namespace quarix {
namespace {

class OpenGLBatching : public GlRendererTest {
protected:
  void TearDown() override {
    for (Texture* texture : textures_) {
      renderer_->textureDrop(texture);
      delete texture;
    }
    textures_.clear();
    GlRendererTest::TearDown();
  }

  // 2 × 2 RGBA, rows bottom first.
  Texture* texture(const std::vector<uint8_t>& pixels) {
    Texture* made = renderer_->textureCreate(kImageRgba, 0, 2, 2);
    EXPECT_NE(made, nullptr);
    if (made == nullptr) return nullptr;
    renderer_->textureUpdateRect(made, 0, 0, 2, 2, pixels.data());
    textures_.push_back(made);
    return made;
  }
  Texture* solid(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
    return texture(pixels);
  }
  MeshComponent* pictured(Texture* page, float x0, float y0, float x1, float y1) {
    MeshComponent* made = quad(x0, y0, x1, y1);
    made->material.texture[0].texture = page;
    return made;
  }
  void drawAt(MeshComponent* component, const Mat4& world, uint32_t tint, int32_t mode) {
    ASSERT_EQ(renderer_->drawMesh(projection_, identity_, world, tint, mode, component), 0);
  }
  std::vector<uint8_t> block(int32_t x, int32_t y, int32_t width, int32_t height) {
    renderer_->flush();
    glFinish();
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
  }

  std::vector<Texture*> textures_;
};

// Red and green pages overlapping red, green, red; below, green, then red
// added onto it, then blue drawn normally over the red.
TEST_F(OpenGLBatching, OverlapsKeepTheirOrderAcrossPagesAndBlendModes) {
  Texture* red = solid(255, 0, 0);
  Texture* green = solid(0, 255, 0);
  Texture* blue = solid(0, 0, 255);
  renderer_->beginFrame();
  draw(pictured(red, 0, 64, 64, 128), 0xFFFFFFFF, 1);
  draw(pictured(green, 32, 64, 96, 128), 0xFFFFFFFF, 1);
  draw(pictured(red, 64, 64, 128, 128), 0xFFFFFFFF, 1);
  draw(pictured(green, 0, 0, 64, 64), 0xFFFFFFFF, 1);
  draw(pictured(red, 32, 0, 96, 64), 0xFFFFFFFF, 3);
  draw(pictured(blue, 80, 0, 128, 64), 0xFFFFFFFF, 1);
  EXPECT_TRUE(near(pixel(16, 96), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(48, 96), {0, 255, 0, 255})) << "green over the first red";
  EXPECT_TRUE(near(pixel(72, 96), {255, 0, 0, 255})) << "the second red over green";
  EXPECT_TRUE(near(pixel(48, 32), {255, 255, 0, 255})) << "red added onto green";
  EXPECT_TRUE(near(pixel(72, 32), {255, 0, 0, 255})) << "red added onto black";
  EXPECT_TRUE(near(pixel(88, 32), {0, 0, 255, 255})) << "blue in the normal mode over the added red";
}

TEST_F(OpenGLBatching, AMeshDrawnAloneKeepsItsPlace) {
  Texture* red = solid(255, 0, 0);
  renderer_->beginFrame();
  draw(pictured(red, 0, 0, 64, kHeight), 0xFFFFFFFF, 1);
  // A strip never joins a batch.
  MeshComponent* strip = quad(32, 0, 96, kHeight);
  strip->primitiveType = kPrimitiveTriangleStrip;
  strip->indexCount = 4;
  for (uint16_t i = 0; i < 4; ++i) strip->indices[i] = i;
  draw(strip, 0x00FF00FF, 1);
  draw(pictured(red, 64, 0, kWidth, kHeight), 0xFFFFFFFF, 1);
  EXPECT_TRUE(near(pixel(16, 64), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(48, 64), {0, 255, 0, 255})) << "the strip over the red before it";
  EXPECT_TRUE(near(pixel(80, 64), {255, 0, 0, 255})) << "the red after it over the strip";
}

TEST_F(OpenGLBatching, AnUploadBetweenTwoDrawsOfOnePage) {
  Texture* page = solid(255, 0, 0);
  renderer_->beginFrame();
  draw(pictured(page, 0, 0, 64, kHeight), 0xFFFFFFFF, 1);
  std::vector<uint8_t> green;
  for (int i = 0; i < 4; ++i) green.insert(green.end(), {0, 255, 0, 255});
  ASSERT_EQ(renderer_->textureUpdateRect(page, 0, 0, 2, 2, green.data()), 0);
  draw(pictured(page, 64, 0, kWidth, kHeight), 0xFFFFFFFF, 1);
  EXPECT_TRUE(near(pixel(32, 64), {255, 0, 0, 255})) << "drawn before the upload";
  EXPECT_TRUE(near(pixel(96, 64), {0, 255, 0, 255}));
}

// A target of the window's size, so that both share one viewport.
TEST_F(OpenGLBatching, ARenderTargetBetweenQuadsOfTheWindow) {
  Texture* red = solid(255, 0, 0);
  Texture* green = solid(0, 255, 0);
  Texture* blue = solid(0, 0, 255);
  Texture* target = renderer_->textureCreate(kImageRgba, kTextureRenderTarget, kWidth, kHeight);
  ASSERT_NE(target, nullptr);
  textures_.push_back(target);
  renderer_->beginFrame();
  draw(pictured(red, 0, 0, 32, kHeight), 0xFFFFFFFF, 1);
  ASSERT_EQ(renderer_->setRenderTarget(target), 0);
  renderer_->beginFrame();
  draw(pictured(green, 0, 0, 64, kHeight), 0xFFFFFFFF, 1);
  renderer_->endFrame();
  ASSERT_EQ(renderer_->setRenderTarget(nullptr), 0);
  draw(pictured(blue, 96, 0, kWidth, kHeight), 0xFFFFFFFF, 1);
  EXPECT_TRUE(near(pixel(16, 64), {255, 0, 0, 255})) << "the window's quad before the target";
  EXPECT_TRUE(near(pixel(48, 64), {0, 0, 0, 255})) << "the target's quad stays out of the window";
  EXPECT_TRUE(near(pixel(112, 64), {0, 0, 255, 255})) << "the window's quad after it";
  uint8_t inside[4] = {}, outside[4] = {}, leftEdge[4] = {};
  ASSERT_EQ(renderer_->readTexturePixels(target, 48, 64, 1, 1, inside), 0);
  ASSERT_EQ(renderer_->readTexturePixels(target, 112, 64, 1, 1, outside), 0);
  ASSERT_EQ(renderer_->readTexturePixels(target, 16, 64, 1, 1, leftEdge), 0);
  EXPECT_TRUE(near({inside[0], inside[1], inside[2], inside[3]}, {0, 255, 0, 255}));
  EXPECT_TRUE(near({leftEdge[0], leftEdge[1], leftEdge[2], leftEdge[3]}, {0, 255, 0, 255}))
      << "the window's red went to the window";
  EXPECT_TRUE(near({outside[0], outside[1], outside[2], outside[3]}, {0, 0, 0, 255}))
      << "the window's blue went to the window";
}

// A mipmapped picture whose levels differ: drawn one to one it shows its
// own texels, drawn at half and a quarter of its size it shows levels 1
// and 2, also when both sizes share one batch (the filter that skips the
// levels serves only a batch that shrinks nothing).
TEST_F(OpenGLBatching, MipmapLevelsFollowEachQuadsSizeInABatch) {
  Texture* page = renderer_->textureCreate(kImageRgba, kTextureMipmaps, 8, 8);
  ASSERT_NE(page, nullptr);
  textures_.push_back(page);
  const Rgba first{0x00, 0xFF, 0x00, 0xFF}, second{0x80, 0xFF, 0x40, 0xFF};
  std::vector<uint8_t> checker;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const Rgba& c = (x + y) % 2 == 0 ? first : second;
      checker.insert(checker.end(), {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                                     static_cast<uint8_t>(c[2]), static_cast<uint8_t>(c[3])});
    }
  ASSERT_EQ(renderer_->textureUpdateLevel(page, 0, 0, 0, 8, 8, checker.data()), 0);
  const Rgba levels[4] = {{}, {0x20, 0x40, 0xC0, 0xFF}, {0xC0, 0x30, 0x60, 0xFF}, {0x10, 0x90, 0x50, 0xFF}};
  for (int32_t level = 1; level <= 3; ++level) {
    const int32_t side = 8 >> level;
    std::vector<uint8_t> solid;
    for (int i = 0; i < side * side; ++i)
      solid.insert(solid.end(), {static_cast<uint8_t>(levels[level][0]), static_cast<uint8_t>(levels[level][1]),
                                 static_cast<uint8_t>(levels[level][2]), static_cast<uint8_t>(levels[level][3])});
    ASSERT_EQ(renderer_->textureUpdateLevel(page, level, 0, 0, side, side, solid.data()), 0);
  }
  const auto mipmapped = [&](float x0, float y0, float side) {
    MeshComponent* made = pictured(page, x0, y0, x0 + side, y0 + side);
    made->material.texture[0].hasMipmaps = true;
    return made;
  };
  for (bool together : {false, true}) {
    renderer_->beginFrame();
    draw(mipmapped(8, 8, 8), 0xFFFFFFFF, 1);
    if (!together) renderer_->flush();
    draw(mipmapped(32, 8, 4), 0xFFFFFFFF, 1);
    draw(mipmapped(48, 8, 2), 0xFFFFFFFF, 1);
    const char* how = together ? "in one batch" : "each alone";
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_TRUE(near(pixel(8 + x, 8 + y), (x + y) % 2 == 0 ? first : second)) << how << " at " << x << "," << y;
    EXPECT_TRUE(near(pixel(33, 9), levels[1])) << how << ": half the size";
    EXPECT_TRUE(near(pixel(48, 8), levels[2])) << how << ": a quarter of the size";
  }
}

// More quads than one batch holds: every one is drawn, the last included.
TEST_F(OpenGLBatching, QuadsBeyondAFullBatch) {
  Texture* white = solid(255, 255, 255);
  MeshComponent* dot = pictured(white, 0, 0, 1, 1);
  renderer_->beginFrame();
  const int32_t count = QuadBatch::kMaxVertices / 4 + 100;
  for (int32_t i = 0; i < count; ++i) {
    Mat4 world = identity_;
    world.m[12] = static_cast<float>(i % kWidth);
    world.m[13] = static_cast<float>(i / kWidth);
    world.identity = false;
    drawAt(dot, world, i % 2 == 0 ? 0xFF0000FF : 0x00FF00FF, 1);
  }
  const int32_t last = count - 1;
  EXPECT_TRUE(near(pixel(0, 0), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(1, 0), {0, 255, 0, 255}));
  EXPECT_TRUE(near(pixel(last % kWidth, last / kWidth), {0, 255, 0, 255})) << "the last quad";
  EXPECT_TRUE(near(pixel(last % kWidth + 1, last / kWidth), {0, 0, 0, 255})) << "nothing after it";
}

// Each row draws one quad gathered into a batch (left) and the same quad
// through its own vertex buffer, which is always drawn alone (right), over a
// half-transparent grey: the two halves must match to the byte.
TEST_F(OpenGLBatching, GatheredQuadsGiveThePixelsOfQuadsDrawnAlone) {
  // Rows bottom first: red, green half transparent / blue, white a quarter.
  Texture* page = texture({255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 255, 255, 64});
  const struct {
    const char* reason;
    uint32_t tint;
    uint32_t cornerColour;  // vertex 3's colour, bytes r, g, b, a in memory order
    uint32_t diffuse;
    bool additive;
    bool alphaChannel;
    int32_t blendMode;
  } rows[] = {
      {"plain", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false, false, 1},
      {"tinted", 0x80C040A0, 0xFFFFFFFF, 0xFFFFFFFF, false, false, 1},
      {"tinted, additive blending", 0x3366CCFF, 0xFFFFFFFF, 0xFFFFFFFF, false, false, 3},
      {"tinted over coloured vertices", 0x80C040A0, 0x40FF8080, 0xFFFFFFFF, false, false, 1},
      {"tinted with a grey diffuse", 0xFF8040FF, 0xFFFFFFFF, 0x808080FF, false, false, 1},
      {"tinted, texture replacing", 0x80C040A0, 0xFFFFFFFF, 0xFFFFFFFF, true, false, 1},
      {"tinted, vertex colour for the texture's", 0x80C040A0, 0x20408060, 0xFFFFFFFF, false, true, 1},
  };
  const Mat4 right = [&] {
    Mat4 m = identity_;
    m.m[12] = 64.0f;
    m.identity = false;
    return m;
  }();
  for (const auto& row : rows) {
    renderer_->setClearColor(0x80808080);
    renderer_->beginFrame();
    uint32_t buffer = 0;
    MeshComponent* pair[2] = {pictured(page, 0, 0, 64, kHeight), pictured(page, 0, 0, 64, kHeight)};
    pair[1]->vbo = &buffer;
    for (MeshComponent* c : pair) {
      c->vertices[3].diffuse = row.cornerColour;
      c->material.diffuse = row.diffuse;
      c->material.additiveColor = row.additive;
      c->material.transparentAlphaChannel = row.alphaChannel;
    }
    drawAt(pair[0], identity_, row.tint, row.blendMode);
    drawAt(pair[1], right, row.tint, row.blendMode);
    EXPECT_EQ(block(0, 0, 64, kHeight), block(64, 0, 64, kHeight)) << row.reason;
    glDeleteBuffers(1, &buffer);
  }
}

// One strip per row, drawn one after another in a single frame without
// blending, so that each draw starts from the texture stages the one before
// left: plain white-tinted draws take the vertex colour in the picture's own
// stage, tinted ones, textures replacing and meshes drawn alone switch the
// rest back on. Every strip must be its texture times its colours.
TEST_F(OpenGLBatching, EachDrawMultipliesItsColoursOnceWhateverCameBefore) {
  Texture* orange = solid(0xFF, 0x80, 0x40);
  Texture* teal = solid(0x20, 0xC0, 0xA0);
  const uint32_t paleBlue = 0x80C0FFFF;  // vertex colour, bytes r, g, b, a in memory order
  const uint32_t white = 0xFFFFFFFF;
  const struct {
    const char* reason;
    Texture* page;
    uint32_t vertexColour;  // as paleBlue
    uint32_t tint;          // 0xRRGGBBAA
    bool additive;
    bool alone;
  } rows[] = {
      {"plain", orange, white, white, false, false},
      {"coloured vertices", orange, paleBlue, white, false, false},
      {"coloured vertices, another texture", teal, paleBlue, white, false, false},
      {"tinted, drawn alone", teal, white, 0xC080FFFF, false, true},
      {"tinted over coloured vertices, drawn alone", orange, paleBlue, 0xC080FFFF, false, true},
      {"coloured vertices after a tint, drawn alone", orange, paleBlue, white, false, true},
      {"texture replacing, coloured vertices", teal, paleBlue, white, true, false},
      {"coloured vertices after replacing", orange, paleBlue, white, false, false},
      {"coloured vertices again, another texture", teal, paleBlue, white, false, false},
  };
  const auto channelsOf = [](uint32_t rrggbbaa) {
    return std::array<int, 3>{static_cast<int>(rrggbbaa >> 24), static_cast<int>((rrggbbaa >> 16) & 0xFF),
                              static_cast<int>((rrggbbaa >> 8) & 0xFF)};
  };
  const auto vertexChannels = [](uint32_t bytes) {
    const auto* b = reinterpret_cast<const uint8_t*>(&bytes);
    return std::array<int, 3>{b[0], b[1], b[2]};
  };
  const std::array<int, 3> textureOf[2] = {{0xFF, 0x80, 0x40}, {0x20, 0xC0, 0xA0}};
  constexpr int kStrip = 12;
  renderer_->setClearColor(0x000000FF);
  renderer_->beginFrame();
  std::vector<uint32_t> buffers(std::size(rows), 0);
  std::vector<MeshComponent*> strips;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    const float x0 = static_cast<float>(i * kStrip);
    MeshComponent* strip = pictured(row.page, x0, 0, x0 + kStrip, kHeight);
    strips.push_back(strip);
    for (int v = 0; v < 4; ++v) strip->vertices[v].diffuse = row.vertexColour;
    strip->material.additiveColor = row.additive;
    if (row.alone) strip->vbo = &buffers[i];
    drawAt(strip, identity_, row.tint, 0);
  }
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    const std::array<int, 3> texel = textureOf[row.page == orange ? 0 : 1];
    const std::array<int, 3> vertex = vertexChannels(row.vertexColour);
    // Replacing takes the texture's colour alone in place of texture × tint.
    const std::array<int, 3> tint = row.additive ? std::array<int, 3>{255, 255, 255} : channelsOf(row.tint);
    Rgba expected{0, 0, 0, 255};
    for (size_t c = 0; c < 3; ++c)
      expected[c] = static_cast<int>(std::lround(texel[c] * tint[c] / 255.0 * vertex[c] / 255.0));
    EXPECT_TRUE(near(pixel(static_cast<int32_t>(i) * kStrip + kStrip / 2, kHeight / 2), expected)) << row.reason;
  }
  // The holders live in this test; the components outlive it (the fixture
  // destroys them): they let go of the holders first.
  for (MeshComponent* strip : strips) {
    if (strip->vbo == nullptr) continue;
    renderer_->releaseMeshBuffers(strip);
    strip->vbo = nullptr;
  }
}

}  // namespace
}  // namespace quarix
