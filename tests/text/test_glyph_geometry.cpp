// The glyph quads of laid-out text against FreeType's own metrics of the
// DejaVu face the default family picks: a quad one pixel wider than the
// bitmap on each side, its top at the bitmap's top above the line box's
// bottom, scaled from the standard size, sampling the slot inside its
// border; the span's colour; which lines are drawn; the outlines of
// SYSTEM's show_bounding_rectangle.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <string>

#include "renderers/atlas/texture_atlas.h"
#include "renderers/renderer.h"
#include "renderers/renderer_environment.h"
#include "renderers/texture.h"
#include "scene3d/records/mesh_component.h"
#include "support/service_registry.h"
#include "text/glyph_cache.h"
#include "text/glyph_geometry.h"
#include "text/system_fonts.h"
#include "layout_fixture.h"

namespace quarix {
namespace {

// Stands in for a real renderer: textures come back as plain Texture objects of the requested
// size, and uploads are accepted and dropped. That is enough for the geometry tests, which compare
// positions, texture coordinates and texture pointers but not pixels.
class PageRenderer : public Renderer {
public:
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    return new Texture(format, flags, width, height);
  }
  int textureDrop(Texture*) override { return 0; }
  int textureUpdateRect(Texture*, int32_t, int32_t, int32_t, int32_t, const void*) override { return 0; }
};

// The glyph cache of the test's own atlas.
class LocalGlyphs final : public GlyphSource {
public:
  explicit LocalGlyphs(GlyphCache& cache) : cache_(cache) {}
  const Glyph* glyph(const StyleRecord& style, int32_t code, float* scale) override {
    // The cache writes into scale the factor from the pixel size it rasterised at to the style's
    // size, so layout can multiply raw metrics by it.
    return cache_.getGlyph(&style, code, scale);
  }

private:
  // Held by reference, so the cache must outlive this adapter; the fixture declares the cache
  // first for that reason.
  GlyphCache& cache_;
};

// Switches the span outlines on. The colour differs from the default text colour, so a test can
// tell that it reached the material through debugColor.
class OutlinesOn final : public RendererEnvironment {
public:
  bool showBoundingRectangle() const override { return true; }
  uint32_t debugColor() const override { return 0x80FF40FF; }
};

// What FreeType itself makes of a character of a face at a pixel size.
struct FreeTypeMetrics {
  // Whole pixels at the rasterised size. top is measured from the bottom of the line box, not from
  // the baseline as FreeType's bitmap_top is.
  int left = 0, top = 0, width = 0, rows = 0;
  float advance = 0;
};

// Works out the expected numbers without going through the glyph cache, on a FreeType library of
// its own. If a step fails, the metrics stay at zero, and the comparisons in the test then fail
// rather than the helper.
FreeTypeMetrics metricsOf(const std::string& path, char16_t code, int pixels) {
  FreeTypeMetrics metrics;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return metrics;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    // A width of 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    // Without hinting the advance keeps its fraction, and without embedded bitmaps the outline is
    // what gets rendered. Other flags would change the advance and the bitmap box, and the exact
    // comparisons with the cache's glyphs would no longer hold.
    if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      metrics.left = face->glyph->bitmap_left;
      metrics.width = static_cast<int>(face->glyph->bitmap.width);
      metrics.rows = static_cast<int>(face->glyph->bitmap.rows);
      // FreeType gives the advance in 26.6 fixed point, so a stored 1000 means 15.625 pixels;
      // dividing as a float keeps the fraction.
      metrics.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
      // The descender is negative, so subtracting it moves the origin from the baseline down to
      // the bottom of the line box. It is scaled so that the face's height spans the pixel size,
      // and the integer division truncates toward zero: descender -400, height 2000 and 24 pixels
      // give -4, and a bitmap_top of 18 becomes 22.
      metrics.top = face->glyph->bitmap_top -
                    static_cast<int>(static_cast<long>(face->descender) * pixels / face->height);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return metrics;
}

std::string defaultFontPath() {
  // An empty path is the signal for a missing font that REQUIRE_DEJAVU tests, so a null pick must
  // not be dereferenced here.
  const SystemFont* sans = systemFonts().pick(kDefaultFontFamily, false, 400);
  return sans != nullptr ? sans->path : std::string();
}

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in,
// which has to be the test itself. In CI a missing font fails; elsewhere it skips.
#define REQUIRE_DEJAVU()                                                          \
  do {                                                                            \
    if (defaultFontPath().empty()) {                                              \
      if (std::getenv("CI") != nullptr) FAIL() << "the DejaVu fonts are missing"; \
      GTEST_SKIP() << "the DejaVu fonts are missing (bash scripts/setup.sh)";     \
    }                                                                             \
  } while (0)

class GlyphGeometryTest : public ::testing::Test {
protected:
  // The quads of the text's glyph batch, committed.
  const MeshComponent* glyphComponent(ModelBuilder& builder) {
    // The components are searched after the commit, not before. Group 3 marks the glyph batch,
    // while the span outlines carry group 2; null tells the caller that no glyph batch was made.
    // The tests read the result before they delete the builder.
    builder.commit();
    for (const MeshComponent* component : builder.components) {
      if (component->material.smoothingGroup == 3) return component;
    }
    return nullptr;
  }

  // The order of these members matters: each later one is constructed from the one before it, and
  // destruction runs the other way round.
  PageRenderer renderer;
  TextureAtlas atlas{&renderer};
  GlyphCache cache{atlas};
  LocalGlyphs glyphs{cache};
};

// Lays out two letters at three sizes and compares H's quad with numbers computed straight from
// FreeType, first in layout units and then in texture coordinates.
TEST_F(GlyphGeometryTest, AQuadFramesTheBitmapByFreeTypesMetrics) {
  REQUIRE_DEJAVU();
  const struct {
    float size;
    // The pixel size the cache is expected to rasterise at. Size 24 has scale 1, while 12 at 14
    // pixels gives about 0.857 and 40 at 48 about 0.833, so a forgotten scale shows up in the last
    // two rows.
    int pixels;
  } sizes[] = {{24, 24}, {12, 14}, {40, 48}};
  for (const auto& size : sizes) {
    LayoutFixture layout;
    layout.base = sizedStyle(size.size);
    layout.request.baseStyle = &layout.base;
    // The x in front gives H a position other than zero, which lets the test check that the pen
    // moved by x's scaled advance.
    layout.working = u"xH\n";
    layout.request.text = layout.working;
    layoutText(layout.request, glyphs, layout.styles, layout.result);
    alignTextLines(layout.request.width, layout.result);
    ASSERT_EQ(layout.result.lines.size(), 1u);
    const TextLine& line = layout.result.lines[0];
    const TextGlyph& h = line.spans[0].glyphs[1];
    const float scale = size.size / static_cast<float>(size.pixels);
    const FreeTypeMetrics x = metricsOf(defaultFontPath(), u'x', size.pixels);
    const FreeTypeMetrics metrics = metricsOf(defaultFontPath(), u'H', size.pixels);
    EXPECT_FLOAT_EQ(h.x, x.advance * scale) << size.size;
    EXPECT_FLOAT_EQ(h.advance, metrics.advance * scale) << size.size;
    EXPECT_FLOAT_EQ(line.height, size.size);

    ModelBuilder* builder = buildGlyphGeometry(layout.result.lines, true);
    const MeshComponent* quads = glyphComponent(*builder);
    ASSERT_NE(quads, nullptr);
    ASSERT_EQ(quads->vertexCount, 8) << "two glyphs, four corners each";
    // Two triangles of three indices for each of the two glyphs.
    ASSERT_EQ(quads->indexCount, 12);
    const Vertex* corner = quads->vertices + 4;  // H's: bottom left, bottom right, top right, top left
    // The line box's bottom, with y growing downwards. metrics.top already contains the descender,
    // so it is subtracted from here and not from the true baseline.
    const float baseline = line.height;
    // The extra pixel on each side is added before scaling. With left 2 and width 14 the quad runs
    // from 1 to 17 pixels past h.x, which is 16 wide, and that span is then multiplied by scale.
    const float left = h.x + static_cast<float>(metrics.left - 1) * scale;
    const float right = h.x + static_cast<float>(metrics.left + metrics.width + 1) * scale;
    const float top = baseline - static_cast<float>(metrics.top + 1) * scale;
    // The bottom edge lies rows below the bitmap's top, plus the extra pixel. With height 24,
    // scale 1, top 22 and 18 rows, the quad runs from y = 1 to y = 21, which is 20 tall.
    const float bottom = baseline + static_cast<float>(metrics.rows + 1 - metrics.top) * scale;
    EXPECT_NEAR(corner[0].position.x, left, 1e-4) << size.size;
    EXPECT_NEAR(corner[0].position.y, bottom, 1e-4) << size.size;
    EXPECT_NEAR(corner[1].position.x, right, 1e-4) << size.size;
    EXPECT_NEAR(corner[2].position.y, top, 1e-4) << size.size;
    EXPECT_NEAR(corner[3].position.x, left, 1e-4) << size.size;
    // The bitmap's place on its page, inside the slot's border.
    float glyphScale = 0;
    // glyphScale is here because the call needs somewhere to write; the scale was already worked
    // out from the table above.
    const Glyph* glyph = cache.getGlyph(&layout.base, u'H', &glyphScale);
    ASSERT_NE(glyph, nullptr);
    const AtlasSlot& slot = *glyph->slot;
    const auto pageWidth = static_cast<float>(slot.page->width), pageHeight = static_cast<float>(slot.page->height);
    // The inset is 7 and not 8 because the quad reaches one pixel into the 8-pixel border. For a
    // slot at x = 100 holding a bitmap 14 wide, the slot is 30 wide and the quad samples from 107
    // to 123, the same 16 pixels that its position covers.
    EXPECT_FLOAT_EQ(corner[0].texcoord0.x, (static_cast<float>(slot.x) + 7) / pageWidth);
    EXPECT_FLOAT_EQ(corner[1].texcoord0.x, (static_cast<float>(slot.x + slot.width) - 7) / pageWidth);
    EXPECT_FLOAT_EQ(corner[2].texcoord0.y, (static_cast<float>(slot.y) + 7) / pageHeight);
    EXPECT_FLOAT_EQ(corner[0].texcoord0.y, (static_cast<float>(slot.y + slot.height) - 7) / pageHeight);
    EXPECT_EQ(slot.width, metrics.width + 16) << "an 8-pixel border each side";
    EXPECT_EQ(quads->material.texture[0].texture, slot.page->texture);
    EXPECT_FALSE(quads->material.lighting);
    EXPECT_FALSE(quads->material.zbuffer);
    EXPECT_TRUE(quads->material.transparentAlphaChannel);
    delete builder;
  }
}

TEST_F(GlyphGeometryTest, EachSpanDrawsInItsStylesColourAndBlanksDrawNothing) {
  REQUIRE_DEJAVU();
  LayoutFixture layout;
  layout.base = sizedStyle(20);
  layout.base.fontColor = 0x80FF40FF;
  // A colour set directly on the record needs its bit as well, since merging copies the fields
  // whose bits are set; the |= keeps the bits already there.
  layout.base.changed |= kStyleFontColor;
  layout.request.baseStyle = &layout.base;
  StyleRecord& green = layout.styles.add(u"green");
  green.fontColor = 0x00FF00FF;
  green.changed = kStyleFontColor;
  // The tag name has to match the name the style was added under. Of the four characters left
  // after the markup, two have something to draw.
  layout.working = u"a <green>b</green>\n";
  layout.request.text = layout.working;
  layoutText(layout.request, glyphs, layout.styles, layout.result);
  alignTextLines(layout.request.width, layout.result);
  ModelBuilder* builder = buildGlyphGeometry(layout.result.lines, true);
  const MeshComponent* quads = glyphComponent(*builder);
  ASSERT_NE(quads, nullptr);
  ASSERT_EQ(quads->vertexCount, 8) << "a and b; the space and the line feed draw nothing";
  // Vertices follow the text, four to a glyph, so 0 belongs to a and 4 to b. The fixture's
  // renderer serves the atlas and is not installed as a service, which is why no colour conversion
  // takes place.
  EXPECT_EQ(quads->vertices[0].diffuse, 0x80FF40FFu) << "no renderer: the colour as given";
  EXPECT_EQ(quads->vertices[4].diffuse, 0x00FF00FFu);
  delete builder;
}

// Counts vertices instead of checking positions, at four for each drawn letter, so the lines need
// no alignment here.
TEST_F(GlyphGeometryTest, OnlyTheShownLinesAreDrawn) {
  REQUIRE_DEJAVU();
  const struct {
    const char* reason;
    bool multiline;
    float height;
    int32_t vertices;
  } rows[] = {
      {"every line", true, 1000, 12},
      {"the first only when not multi-line", false, 1000, 4},
      {"not the overflowing one", true, 50, 8},
  };
  for (const auto& row : rows) {
    LayoutFixture layout;
    layout.base = sizedStyle(20);
    layout.request.baseStyle = &layout.base;
    // At size 20 the lines end at 20, 40 and 60, so a height of 50 leaves the third overflowing
    // and 8 vertices remain. The builder is not given the height: what it needs to know about the
    // overflow has to come with the laid-out lines.
    layout.request.height = row.height;
    layout.working = u"a\nb\nc\n";
    layout.request.text = layout.working;
    layoutText(layout.request, glyphs, layout.styles, layout.result);
    ModelBuilder* builder = buildGlyphGeometry(layout.result.lines, row.multiline);
    const MeshComponent* quads = glyphComponent(*builder);
    ASSERT_NE(quads, nullptr) << row.reason;
    EXPECT_EQ(quads->vertexCount, row.vertices) << row.reason;
    delete builder;
  }
}

TEST_F(GlyphGeometryTest, BoundingRectanglesOutlineEachSpan) {
  REQUIRE_DEJAVU();
  OutlinesOn outlines;
  // The setting has to be in place while the geometry is built. install returns the previous
  // environment so that it can be put back.
  RendererEnvironment* before = services().install<RendererEnvironment>(&outlines);
  LayoutFixture layout;
  layout.base = sizedStyle(20);
  layout.request.baseStyle = &layout.base;
  StyleRecord& bold = layout.styles.add(u"b");
  // The heavier weight splits the line into three spans: "ab", "c" and the line feed after the
  // closing tag.
  bold.bold = 700;
  bold.changed = kStyleBold;
  layout.working = u"ab<b>c</b>\n";
  layout.request.text = layout.working;
  layoutText(layout.request, glyphs, layout.styles, layout.result);
  ModelBuilder* builder = buildGlyphGeometry(layout.result.lines, true);
  builder->commit();
  // Restored before the first assertion that can leave the test early; otherwise the registry
  // would keep a pointer to a local that is gone.
  services().install<RendererEnvironment>(before);
  const MeshComponent* loops = nullptr;
  for (const MeshComponent* component : builder->components) {
    if (component->material.smoothingGroup == 2) loops = component;
  }
  ASSERT_NE(loops, nullptr);
  EXPECT_EQ(loops->primitiveType, kPrimitiveLines);
  EXPECT_EQ(loops->vertexCount, 12) << "three spans, four corners each";
  // Four sides of two indices for each of the three spans.
  EXPECT_EQ(loops->indexCount, 24) << "four sides each";
  EXPECT_EQ(loops->material.diffuse, 0x80FF40FFu);
  EXPECT_EQ(loops->material.texture[0].texture, nullptr);
  const TextSpan& first = layout.result.lines[0].spans[0];
  // The span starts at x = 0, so its right edge is its width rounded to a whole pixel and moved to
  // that pixel's centre: 24.3 becomes 24.5, and 24.6 becomes 25.5.
  EXPECT_FLOAT_EQ(loops->vertices[2].position.x, std::floor(first.width + 0.5f) + 0.5f) << "snapped to pixel centres";
  delete builder;
}

}  // namespace
}  // namespace quarix
