// The glyph cache on the DejaVu fonts: the standard sizes and weights, the
// metrics and bitmap of a glyph against FreeType itself, what is cached
// under which key, the slot in the atlas (against a renderer that keeps
// what is uploaded), whitespace, slant and weight, font lists, and the
// bad input: missing families and files, sizes and codes out of range.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/log_capture.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "script/script_string.h"
#include "text/glyph_cache.h"
#include "text/system_fonts.h"
#include "text/text_log.h"

namespace quarix {
namespace {

// Keeps each page texture's pixels as uploaded and counts the uploads.
class KeepingRenderer : public Renderer {
public:
  // Fills the new page with 0xEE, so a byte nobody uploaded cannot pass for the 0 that the border
  // checks expect. The width is widened to size_t before multiplying, which keeps the product out
  // of 32-bit arithmetic.
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    auto* texture = new Texture(format, flags, width, height);
    pages[texture].assign(static_cast<size_t>(width) * height * texture->bytesPerPixel, 0xEE);
    return texture;
  }
  int textureDrop(Texture* texture) override {
    pages.erase(texture);
    return 0;
  }
  // Source rows lie w bytes apart and page rows texture->width apart, so the copy goes byte by
  // byte with a stride for each side. Both indexes count one byte a pixel, which fits the
  // one-channel slots these tests read back.
  int textureUpdateRect(Texture* texture, int32_t x, int32_t y, int32_t w, int32_t h, const void* data) override {
    ++uploads;
    // at() throws for a texture that textureCreate did not register or that was dropped, where
    // operator[] would make an empty page and the loop would write past its end.
    std::vector<uint8_t>& page = pages.at(texture);
    const auto* source = static_cast<const uint8_t*>(data);
    for (int32_t row = 0; row < h; ++row) {
      for (int32_t column = 0; column < w; ++column) {
        page[static_cast<size_t>((y + row) * texture->width + x + column)] = source[row * w + column];
      }
    }
    return 0;
  }
  // Takes x and y from the slot's corner, border included: the glyph's first pixel is at
  // (kAtlasBorder, kAtlasBorder), not (0, 0). The const_cast only makes the pointer match the
  // map's key type; nothing is written through it.
  uint8_t at(const AtlasSlot* slot, int32_t x, int32_t y) const {
    const Texture* texture = slot->page->texture;
    return pages.at(const_cast<Texture*>(texture))[static_cast<size_t>((slot->y + y) * texture->width + slot->x + x)];
  }

  // Counts rectangles, not pages or bytes, so a test can compare it before and after a lookup to
  // see whether anything was sent again.
  int uploads = 0;
  std::map<Texture*, std::vector<uint8_t>> pages;
};

// DejaVu is what the set-up installs: missing, this fails in CI.
#define REQUIRE_DEJAVU()                                                          \
  do {                                                                            \
    if (dejavuFolder().empty()) {                                                 \
      if (std::getenv("CI") != nullptr) FAIL() << "the DejaVu fonts are missing"; \
      GTEST_SKIP() << "the DejaVu fonts are missing (bash scripts/setup.sh)";     \
    }                                                                             \
  } while (0)

// Finds the folder through the font the system list gives for the default family at weight 400,
// cutting its path at the last slash: "/fonts/DejaVuSans.ttf" gives "/fonts". An empty result
// means no such font, which is what REQUIRE_DEJAVU tests for.
std::string dejavuFolder() {
  const SystemFont* sans = systemFonts().pick(kDefaultFontFamily, false, 400);
  if (sans == nullptr) return {};
  return sans->path.substr(0, sans->path.rfind('/'));
}

// Does not check that the file exists. Call it after REQUIRE_DEJAVU, since an empty folder would
// give a path at the root.
std::string dejavu(const char* file) { return dejavuFolder() + "/" + file; }

// The size is written after the defaults so that they cannot replace it. It is not checked here:
// the range tests pass 0, negative, NaN and infinite sizes through this function.
StyleRecord styleOf(float size) {
  StyleRecord style{};
  style.header.nameRef = -1;
  setStyleDefaults(&style);
  style.fontSize = size;
  return style;
}

// Takes one path or several separated by semicolons. No family is named, so a test that wants a
// particular fallback has to set one itself.
StyleRecord fileStyle(const std::string& files, float size = 14) {
  StyleRecord style = styleOf(size);
  style.fontFilename = scriptStringFromStdString(files);
  return style;
}

StyleRecord familyStyle(const char* family, float size = 14) {
  StyleRecord style = styleOf(size);
  style.family = scriptStringFromUtf8(family);
  return style;
}

// Resumes one character after the start of each match, so overlapping matches count too. Callers
// include the closing line feed in the searched text, so a longer message with the same beginning
// is not counted.
int countOf(const std::string& text, const std::string& line) {
  int count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

// The member order matters: the atlas is given the renderer's address and the cache is given the
// atlas, so each must be built after, and destroyed before, the one it uses. GoogleTest makes a
// new fixture for each test, so each starts with an empty cache.
class GlyphCacheTest : public ::testing::Test {
protected:
  // The record of what was already logged outlives a single test. Without this reset, a warning
  // said in one test would be missing from the next, and the counts of exactly 1 would depend on
  // the order of the tests.
  void SetUp() override { forgetLoggedOnceForTesting(); }

  KeepingRenderer renderer;
  TextureAtlas atlas{&renderer};
  GlyphCache cache{atlas};
  // Written by getGlyph on the way out, so a check of it has to follow directly after the lookup
  // it belongs to.
  float scale = 0;
};

// Sizes go up, not to the nearest: 4.01 becomes 6 and 17 becomes 24, so within the range a bitmap
// is shrunk when drawn, not enlarged. The ends are bounds: 0.5 is raised to 4, while 600 and 1e9
// are held at 512.
TEST(GlyphSizes, QuantiseUpToTheNextStandardSize) {
  const struct {
    float size;
    int16_t pixels;
  } cases[] = {
      {0.5f, 4}, {4, 4},     {4.01f, 6}, {7, 8},     {9, 9},     {11, 11},   {12, 14},   {13, 14},
      {15, 16},  {17, 24},   {24, 24},   {25, 32},   {33, 48},   {49, 64},   {65, 128},  {129, 256},
      {256, 256}, {256.5f, 512}, {600, 512}, {1e9f, 512},
  };
  for (const auto& c : cases) EXPECT_EQ(quantizeFontPixelSize(c.size), c.pixels) << c.size;
}

// Halves round up (449 gives 400, 450 gives 500) and the result is held within the range, so 1000
// gives 900 and -250 gives 100. The largest int32_t needs the bound applied before any rounding
// sum, because adding 50 to it would overflow.
TEST(GlyphSizes, WeightsRoundToHundredsWithin100To900) {
  const struct {
    int32_t bold;
    uint16_t weight;
  } cases[] = {
      {400, 400}, {449, 400}, {450, 500}, {849, 800}, {1000, 900}, {0, 100}, {-250, 100},
      {std::numeric_limits<int32_t>::max(), 900},  // no overflow on the way
      {std::numeric_limits<int32_t>::min(), 100},
  };
  for (const auto& c : cases) EXPECT_EQ(quantizeFontWeight(c.bold), c.weight) << c.bold;
}

// The glyph of "A" at font size 12 is FreeType's bitmap at 14 pixels,
// drawn at 12/14, and the atlas holds exactly that bitmap inside its border.
TEST_F(GlyphCacheTest, AGlyphIsFreeTypesBitmapAtTheStandardSize) {
  // Has to stand in the test body itself, ahead of the first dejavu() call: FAIL and GTEST_SKIP
  // return from the function they are written in, so from a helper they would not end the test.
  REQUIRE_DEJAVU();
  const std::string path = dejavu("DejaVuSans.ttf");
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
  // FT_Get_Char_Index looks codes up in the selected charmap, so the Unicode one is chosen before
  // asking for 'A'.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  // A width of 0 tells FreeType to use the height for both. 14 is the standard size that the
  // requested 12 rounds up to.
  FT_Set_Pixel_Sizes(face, 0, 14);
  // The flags must match how the cache loads an unhinted style. Hinting or an embedded bitmap
  // would change the pixels, and the byte comparison below would fail.
  ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 'A'), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING), 0);
  ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
  // A reference into the face's own glyph slot, not a copy. Loading another glyph with this face
  // or releasing the face would invalidate it, so both stay untouched until the comparisons are
  // done.
  const FT_Bitmap& bitmap = face->glyph->bitmap;

  const StyleRecord style = familyStyle("DejaVu Sans", 12);
  const Glyph* glyph = cache.getGlyph(&style, 'A', &scale);
  ASSERT_NE(glyph, nullptr);
  EXPECT_FLOAT_EQ(scale, 12.0f / 14.0f);
  EXPECT_EQ(glyph->width, static_cast<int32_t>(bitmap.width));
  EXPECT_EQ(glyph->height, static_cast<int32_t>(bitmap.rows));
  EXPECT_EQ(glyph->left, face->glyph->bitmap_left);
  // FreeType's descender is negative below the baseline, so subtracting it raises top. The product
  // comes before the integer division, which drops the fraction: with a descender of -200 and a
  // height of 1000, 14 pixels would give -2800 / 1000 = -2, and top grows by 2.
  EXPECT_EQ(glyph->top, face->glyph->bitmap_top - face->descender * 14 / face->height);
  EXPECT_GT(glyph->top, face->glyph->bitmap_top) << "the descent is added";
  // FreeType gives the advance in 26.6 fixed point, 64 units to a pixel, so 640 would be 10
  // pixels.
  EXPECT_FLOAT_EQ(glyph->advance, static_cast<float>(face->glyph->advance.x) / 64.0f);

  ASSERT_NE(glyph->slot, nullptr);
  EXPECT_EQ(glyph->slot->format, kImageOneChannel);
  EXPECT_EQ(glyph->slot->width, glyph->width + 2 * kAtlasBorder);
  // With a renderer present the upload happens during getGlyph, so the slot is already clean when
  // the call returns.
  EXPECT_FALSE(glyph->slot->dirty);
  ASSERT_NE(glyph->slot->page->texture, nullptr);
  int differing = 0;
  for (int32_t y = 0; y < glyph->height; ++y) {
    for (int32_t x = 0; x < glyph->width; ++x) {
      // The FreeType row is found by its pitch, which may be larger than the width, and the atlas
      // side is shifted by the border.
      if (renderer.at(glyph->slot, kAtlasBorder + x, kAtlasBorder + y) != bitmap.buffer[y * bitmap.pitch + x]) {
        ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(renderer.at(glyph->slot, 0, 0), 0) << "the border is empty";
  // The pixel just left of the bitmap at half height, where a glyph placed one column too far left
  // would show.
  EXPECT_EQ(renderer.at(glyph->slot, kAtlasBorder - 1, kAtlasBorder + glyph->height / 2), 0);
  // The face goes before the library that owns it; FT_Done_FreeType would release the face as
  // well, leaving this pointer dangling.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST_F(GlyphCacheTest, OneKeyIsRenderedAndUploadedOnce) {
  REQUIRE_DEJAVU();
  const StyleRecord twelve = familyStyle("DejaVu Sans", 12);
  const StyleRecord thirteen = familyStyle("DejaVu Sans", 13);
  const Glyph* first = cache.getGlyph(&twelve, 'g', &scale);
  ASSERT_NE(first, nullptr);
  const int uploads = renderer.uploads;
  EXPECT_EQ(cache.getGlyph(&twelve, 'g', &scale), first);
  EXPECT_EQ(cache.getGlyph(&thirteen, 'g', &scale), first) << "13 is drawn from the same 14-pixel bitmap";
  EXPECT_FLOAT_EQ(scale, 13.0f / 14.0f);
  EXPECT_EQ(renderer.uploads, uploads);
  // Two styles were asked for and one entry exists: both sizes round to 14, and the scale is
  // worked out for each call, not stored as a separate glyph.
  EXPECT_EQ(cache.size(), 1u);

  StyleRecord other = twelve;
  // Each entry changes one field that must lead to a different glyph. The size has to cross a
  // standard step to do so: 20 rounds up to 24, while 13 would still share the 14-pixel bitmap.
  const struct {
    const char* why;
    void (*change)(StyleRecord&);
  } keys[] = {
      {"another size", [](StyleRecord& s) { s.fontSize = 20; }},
      {"another weight", [](StyleRecord& s) { s.bold = 700; }},
      {"hinted", [](StyleRecord& s) { s.hinted = true; }},
      {"another face", [](StyleRecord& s) { s.family = scriptStringFromUtf8("DejaVu Serif"); }},
  };
  for (const auto& key : keys) {
    // Starts again from the base style, so that the changes do not add up and each case tests its
    // own field alone.
    other = twelve;
    key.change(other);
    const Glyph* glyph = cache.getGlyph(&other, 'g', &scale);
    ASSERT_NE(glyph, nullptr) << key.why;
    EXPECT_NE(glyph, first) << key.why;
    EXPECT_NE(glyph->slot, first->slot) << key.why;
    // The face found for the last style asked is not kept for this one.
    EXPECT_EQ(cache.getGlyph(&twelve, 'g', &scale), first) << "after " << key.why;
  }
  // Slanted in the same family: the family's own oblique face, not the
  // upright one just asked for.
  other = twelve;
  other.italic = true;
  StyleRecord obliqueFile = fileStyle(dejavu("DejaVuSans-Oblique.ttf"), 12);
  // The file's style asks for a slant too, so both styles agree in all that matters to the key.
  // The lookups differ only in how the face is found, by family or by path, and must meet in the
  // same glyph.
  obliqueFile.italic = true;
  EXPECT_EQ(cache.getGlyph(&other, 'g', &scale), cache.getGlyph(&obliqueFile, 'g', &scale));
  // Kerning is the same glyph under another name: not part of the key.
  other = twelve;
  other.kerning = 3;
  EXPECT_EQ(cache.getGlyph(&other, 'g', &scale), first);
}

// Without a renderer (a windowless run) the slot stays dirty; filling it
// later renders the key again into it.
TEST_F(GlyphCacheTest, ASlotFilledLaterRendersItsKeyAgain) {
  REQUIRE_DEJAVU();
  TextureAtlas unrendered;
  GlyphCache windowless(unrendered);
  const StyleRecord style = familyStyle("DejaVu Sans", 30);
  const Glyph* glyph = windowless.getGlyph(&style, 'Q', &scale);
  ASSERT_NE(glyph, nullptr);
  ASSERT_NE(glyph->slot, nullptr);
  EXPECT_TRUE(glyph->slot->dirty);
  ASSERT_NE(glyph->slot->fillCallback, nullptr);
  // Calls the slot's callback by hand, as a later fill would. It returns the glyph's rows packed
  // at the glyph's width, without the atlas border.
  const auto* filled = static_cast<const uint8_t*>(glyph->slot->fillCallback(glyph->slot->userData));
  ASSERT_NE(filled, nullptr);
  // Copied at once, so that the comparison does not depend on how long the callback's buffer stays
  // valid while another cache renders.
  const std::vector<uint8_t> rows(filled, filled + static_cast<size_t>(glyph->width) * glyph->height);
  // The fixture's cache has a renderer, so the same key rendered there and uploaded serves as the
  // reference.
  const Glyph* same = cache.getGlyph(&style, 'Q', &scale);
  ASSERT_NE(same, nullptr);
  int differing = 0;
  for (int32_t y = 0; y < same->height; ++y) {
    for (int32_t x = 0; x < same->width; ++x) {
      if (rows[y * same->width + x] != renderer.at(same->slot, kAtlasBorder + x, kAtlasBorder + y)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(GlyphCacheTest, BlanksHaveAnAdvanceAndNoBitmap) {
  REQUIRE_DEJAVU();
  const StyleRecord style = familyStyle("DejaVu Sans", 14);
  // A visible letter comes first on purpose: its advance is what a blank missing from the face
  // would show if values were left over from the previous glyph.
  const Glyph* letter = cache.getGlyph(&style, 'x', &scale);
  ASSERT_NE(letter, nullptr);
  const struct {
    int32_t code;
    bool advances;
    const char* why;
  } blanks[] = {
      {' ', true, "the face's space"},
      {'\t', false, "DejaVu has no tab: no room, not the last glyph's"},
      {'\n', false, "no line feed glyph"},
      {'\r', false, "no carriage return glyph"},
  };
  for (const auto& blank : blanks) {
    const Glyph* glyph = cache.getGlyph(&style, blank.code, &scale);
    ASSERT_NE(glyph, nullptr) << blank.why;
    EXPECT_EQ(glyph->slot, nullptr) << blank.why;
    EXPECT_EQ(glyph->width, 0) << blank.why;
    EXPECT_EQ(glyph->advance > 0, blank.advances) << blank.why;
  }
  // Null differs from the blanks above. Those four codes yield a glyph without a slot, whereas
  // another character whose bitmap comes out empty yields no glyph at all.
  EXPECT_EQ(cache.getGlyph(&style, 0xA0, &scale), nullptr) << "a no-break space renders empty";
  EXPECT_EQ(cache.getGlyph(&style, 0xE000, &scale), nullptr) << "a character the face lacks";
}

TEST_F(GlyphCacheTest, SlantIsSyntheticOnlyOnUprightFaces) {
  REQUIRE_DEJAVU();
  // Naming a file instead of a family leaves no oblique face to switch to, so the slant has to be
  // made from the upright outline. At 48 pixels a tall, narrow letter widens by enough to measure.
  StyleRecord upright = fileStyle(dejavu("DejaVuSans.ttf"), 48);
  StyleRecord slanted = upright;
  slanted.italic = true;
  const Glyph* plain = cache.getGlyph(&upright, 'l', &scale);
  const Glyph* oblique = cache.getGlyph(&slanted, 'l', &scale);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(oblique, nullptr);
  EXPECT_GT(oblique->width, plain->width) << "slanted by FreeType";

  StyleRecord italicFace = fileStyle(dejavu("DejaVuSans-Oblique.ttf"), 48);
  const Glyph* own = cache.getGlyph(&italicFace, 'l', &scale);
  italicFace.italic = true;
  // The same pointer means that the italic flag did not enter the key: the face is slanted
  // already, and slanting it again would tilt the letter twice.
  EXPECT_EQ(cache.getGlyph(&italicFace, 'l', &scale), own) << "the face is italic already";
}

// The file is fixed, so no bold face can be picked and a change in width can come only from
// emboldening. 400 and 700 must match, 800 must be wider, and 900 wider again.
TEST_F(GlyphCacheTest, Weights800And900AreEmboldenedOnceAndTwice) {
  REQUIRE_DEJAVU();
  StyleRecord style = fileStyle(dejavu("DejaVuSans.ttf"), 48);
  int32_t widths[4] = {};
  const int32_t bolds[] = {400, 700, 800, 900};
  for (int i = 0; i < 4; ++i) {
    style.bold = bolds[i];
    const Glyph* glyph = cache.getGlyph(&style, 'o', &scale);
    ASSERT_NE(glyph, nullptr);
    widths[i] = glyph->width;
  }
  EXPECT_EQ(widths[1], widths[0]) << "below 800 the face's own weight";
  EXPECT_GT(widths[2], widths[1]);
  EXPECT_GT(widths[3], widths[2]);
}

TEST_F(GlyphCacheTest, FontListsAreTriedInOrder) {
  REQUIRE_DEJAVU();
  const std::string mono = dejavu("DejaVuSansMono.ttf");
  const std::string sans = dejavu("DejaVuSans.ttf");
  const StyleRecord monoOnly = fileStyle(mono);
  const StyleRecord sansOnly = fileStyle(sans);
  // The doubled semicolon leaves an empty entry in the list, which must be skipped without ending
  // the search.
  const StyleRecord both = fileStyle(mono + ";;" + sans);
  EXPECT_EQ(cache.getGlyph(&both, 'i', &scale), cache.getGlyph(&monoOnly, 'i', &scale)) << "the first file has it";
  // U+01C4 is in DejaVu Sans, not in DejaVu Sans Mono.
  EXPECT_EQ(cache.getGlyph(&monoOnly, 0x1C4, &scale), nullptr);
  // The list is walked for each character, not settled once for the style: 'i' came from the first
  // file, and this one from the second.
  const Glyph* fromSecond = cache.getGlyph(&both, 0x1C4, &scale);
  ASSERT_NE(fromSecond, nullptr);
  // The key holds the face that supplied the glyph, not the list that led to it, so both styles
  // share one cached glyph.
  EXPECT_EQ(fromSecond, cache.getGlyph(&sansOnly, 0x1C4, &scale));
  // A family is not asked while the files open, even for what they lack.
  StyleRecord withFamily = monoOnly;
  withFamily.family = scriptStringFromUtf8("DejaVu Sans");
  EXPECT_EQ(cache.getGlyph(&withFamily, 0x1C4, &scale), nullptr);
}

TEST_F(GlyphCacheTest, AMissingFamilyIsSaidOnceAndTheDefaultFamilyServes) {
  REQUIRE_DEJAVU();
  LogCapture log;
  const StyleRecord none = styleOf(14);
  const Glyph* standard = cache.getGlyph(&none, 'k', &scale);
  ASSERT_NE(standard, nullptr) << "no family named: DejaVu Sans";
  const StyleRecord missing = familyStyle("No Such Family");
  EXPECT_EQ(cache.getGlyph(&missing, 'k', &scale), standard);
  // A second character in the missing family falls back as well, and the count below shows that it
  // adds no second warning.
  EXPECT_EQ(cache.getGlyph(&missing, 'm', &scale), cache.getGlyph(&none, 'm', &scale));
  EXPECT_EQ(countOf(log.text(), "warning: unable to load font family 'No Such Family'\n"), 1);

  // A family that is there but has no italic draws nothing.
  StyleRecord upright = familyStyle("DejaVu Math TeX Gyre");
  // Shows first that the upright face is found, so that the null after setting italic is due to
  // the slant and not to a missing font.
  ASSERT_NE(cache.getGlyph(&upright, 'k', &scale), nullptr);
  upright.italic = true;
  EXPECT_EQ(cache.getGlyph(&upright, 'k', &scale), nullptr);
  EXPECT_EQ(countOf(log.text(), "warning: unable to load font family 'DejaVu Math TeX Gyre'\n"), 1);
}

TEST_F(GlyphCacheTest, AFileThatDoesNotOpenIsSaidOnceAndTheFamilyServes) {
  REQUIRE_DEJAVU();
  test::TempDir folder;
  const std::string notAFont = folder.file("notes.ttf");
  // This file exists but cannot be parsed, while the next path is not created at all. The two
  // failures are worded differently: "unable to open" against "unable to load".
  test::writeFile(notAFont, "these bytes are not a font");
  const std::string missing = folder.file("missing.ttf");
  const StyleRecord standard = familyStyle("DejaVu Serif");
  const Glyph* serif = cache.getGlyph(&standard, 'R', &scale);
  ASSERT_NE(serif, nullptr);

  LogCapture log;
  const struct {
    std::string files;
    int32_t index;
    std::string line;
  } cases[] = {
      {missing, 0, "warning: unable to load font '" + missing + "'\n"},
      {notAFont, 0, "warning: unable to open font '" + notAFont + "' face 0.\n"},
      {dejavu("DejaVuSans.ttf"), -1, "warning: unable to open font '" + dejavu("DejaVuSans.ttf") + "' face -1.\n"},
      {dejavu("DejaVuSans.ttf"), 5, "warning: unable to open font '" + dejavu("DejaVuSans.ttf") + "' face 5.\n"},
  };
  for (const auto& c : cases) {
    // The same file stands twice in the list and the style is looked up twice, so there are up to
    // four chances to warn, and one line is allowed.
    StyleRecord style = fileStyle(c.files + ";" + c.files);
    style.family = scriptStringFromUtf8("DejaVu Serif");
    // The last two cases use a good file with a face number it does not have, below and above the
    // range; both must end in the named family, as an unreadable file does.
    style.fontIndex = c.index;
    EXPECT_EQ(cache.getGlyph(&style, 'R', &scale), serif) << c.files;
    EXPECT_EQ(cache.getGlyph(&style, 'R', &scale), serif) << c.files;
    EXPECT_EQ(countOf(log.text(), c.line), 1) << log.text();
  }
}

// A face whose line height is 0 (ascender, descender and gap all 0) once
// divided by it.
TEST_F(GlyphCacheTest, AFaceWithoutLineHeightPlacesGlyphsOnTheBaseline) {
  // These faces come from the test font folder set by the build, so this test does not need
  // DejaVu. 32 is itself a standard size, so no rounding enters the numbers below.
  const StyleRecord flat = fileStyle(std::string(QUARIX_TEST_FONTS) + "/flat.ttf", 32);
  const StyleRecord boxes = fileStyle(std::string(QUARIX_TEST_FONTS) + "/boxes.ttf", 32);
  const Glyph* square = cache.getGlyph(&flat, 'A', &scale);
  ASSERT_NE(square, nullptr);
  const Glyph* ordinary = cache.getGlyph(&boxes, 'A', &scale);
  ASSERT_NE(ordinary, nullptr);
  EXPECT_EQ(square->height, ordinary->height);
  // 32 * 200 / 1000 is 6400 / 1000, which integer division makes 6. The flat face has no line
  // height to scale by and adds nothing, so the difference between the tops is the whole descent.
  EXPECT_EQ(ordinary->top - square->top, 32 * 200 / 1000) << "the ordinary face adds its descent";
  EXPECT_EQ(cache.getGlyph(&flat, 'C', &scale), nullptr) << "not in the face: not its .notdef";
}

TEST_F(GlyphCacheTest, SizesAndCodesOutOfRangeAreBoundedAndSaid) {
  REQUIRE_DEJAVU();
  LogCapture log;
  // NaN compares false with everything, so a test for "0 or less" would let it through; the size
  // has to be refused unless it is above 0.
  const struct {
    float size;
    const char* line;
  } unusable[] = {
      {0, "warning: font size 0 is not above 0: no text is drawn in it.\n"},
      {-5, "warning: font size -5 is not above 0: no text is drawn in it.\n"},
      {std::numeric_limits<float>::quiet_NaN(), "warning: font size nan is not above 0: no text is drawn in it.\n"},
  };
  for (const auto& c : unusable) {
    const StyleRecord style = styleOf(c.size);
    EXPECT_EQ(cache.getGlyph(&style, 'a', &scale), nullptr) << c.size;
    // A second character at the same size must also give nothing, without repeating the warning:
    // it is said once for a size, not for each character.
    EXPECT_EQ(cache.getGlyph(&style, 'b', &scale), nullptr) << c.size;
    EXPECT_EQ(countOf(log.text(), c.line), 1) << c.line;
  }

  const StyleRecord huge = styleOf(1e9f);
  const Glyph* bounded = cache.getGlyph(&huge, 'a', &scale);
  ASSERT_NE(bounded, nullptr);
  // The size is first held at 4096 and the bitmap at 512 pixels, so the scale is 4096 / 512 = 8
  // and not 1e9 / 512.
  EXPECT_FLOAT_EQ(scale, kFontSizeLimit / 512.0f);
  const StyleRecord infinite = styleOf(std::numeric_limits<float>::infinity());
  // Infinity is held at the same limit and so reaches the same glyph, though each size given has a
  // warning of its own.
  EXPECT_EQ(cache.getGlyph(&infinite, 'a', &scale), bounded);
  EXPECT_EQ(countOf(log.text(), "warning: font size 1e+09 is above 4096: text is drawn at 4096.\n"), 1);
  EXPECT_EQ(countOf(log.text(), "warning: font size inf is above 4096: text is drawn at 4096.\n"), 1);

  const StyleRecord style = styleOf(14);
  // Values at the edges: -1 is just below the 16-bit range and 0x10000 just above it, while 0xD800
  // and 0xDFFF are the first and last surrogates, which stand for no character alone.
  const struct {
    int32_t code;
    const char* line;
  } codes[] = {
      {-1, "warning: no glyph for character code -1: not a UTF-16 code unit.\n"},
      {0x10000, "warning: no glyph for character code 65536: not a UTF-16 code unit.\n"},
      {0xD800, "warning: no glyph for the UTF-16 surrogate U+D800.\n"},
      {0xDFFF, "warning: no glyph for the UTF-16 surrogate U+DFFF.\n"},
  };
  for (const auto& c : codes) {
    EXPECT_EQ(cache.getGlyph(&style, c.code, &scale), nullptr) << c.code;
    EXPECT_EQ(cache.getGlyph(&style, c.code, &scale), nullptr) << c.code;
    EXPECT_EQ(countOf(log.text(), c.line), 1) << c.line;
  }
  EXPECT_EQ(cache.getGlyph(nullptr, 'a', &scale), nullptr);
  StyleRecord weights = styleOf(14);
  // The extreme weight goes through the whole lookup here, where it must be held at 900 and still
  // give a glyph.
  weights.bold = std::numeric_limits<int32_t>::max();
  EXPECT_NE(cache.getGlyph(&weights, 'a', &scale), nullptr);
  EXPECT_EQ(pairKerning(&style, 'A', 'V', &scale), 0.0f);
}

}  // namespace
}  // namespace quarix
