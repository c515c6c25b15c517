/*
 * Turns a style and a character code into a cached glyph, its place in the texture atlas and the
 * factor to draw it at. getGlyph checks the request and chooses the faces to try, from the style's
 * font files or else its family. lookupGlyph reduces the request to a GlyphKey and rasterises only
 * when neither glyphs_ nor missing_ has that key. Sizes and weights are rounded to a few steps
 * first, so that similar styles share glyphs.
 */
#include "text/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "renderers/texture.h"
#include "renderers/atlas/texture_atlas.h"
#include "support/log.h"
#include "text/font_faces.h"
#include "text/glyph_raster.h"
#include "text/text_log.h"

namespace quarix {
namespace {

constexpr int16_t kPixelSizes[] = {4, 6, 8, 9, 10, 11, 14, 16, 24, 32, 48, 64, 128, 256};
constexpr int16_t kLargestPixelSize = 512;

// Characters that take room on a line without drawing anything.
bool isBlank(int32_t code) { return code == 9 || code == 10 || code == 13 || code == 32; }

// From the bottom of the line box: the bitmap's top above the baseline plus
// the face's descent at this size (truncated, as the layout expects).
int32_t topAboveLineBottom(FT_Face face, int32_t bitmapTop, int32_t pixelSize) {
  if (face->height <= 0) return bitmapTop;
  // The descender is normally negative, so subtracting it raises the top: with descender -500,
  // height 2000 and 32 pixels the quotient is -8, and a bitmap top of 20 becomes 28. The 64-bit
  // product cannot overflow.
  return bitmapTop - static_cast<int32_t>(static_cast<int64_t>(face->descender) * pixelSize / face->height);
}

// Whether the code is one a glyph can be asked for; otherwise logged once.
bool isCodeUnit(int32_t code) {
  if (code < 0 || code > 0xFFFF) {
    logOnce(kLogWarning, "no glyph for character code %d: not a UTF-16 code unit.", code);
    return false;
  }
  if (code >= 0xD800 && code <= 0xDFFF) {
    logOnce(kLogWarning, "no glyph for the UTF-16 surrogate U+%04X.", static_cast<unsigned>(code));
    return false;
  }
  return true;
}

}  // namespace

int16_t quantizeFontPixelSize(float size) {
  // The sizes must stay in ascending order, since the first one large enough is taken.
  for (int16_t pixels : kPixelSizes) {
    if (pixels >= size) return pixels;
  }
  return kLargestPixelSize;
}

uint16_t quantizeFontWeight(int32_t bold) {
  // Adding 50 before the division rounds to the nearest hundred: 649 gives 600 and 650 gives 700.
  // 64 bits keep the sum from overflowing for a large bold value.
  int64_t weight = (static_cast<int64_t>(bold) + 50) / 100 * 100;
  if (weight < 100) weight = 100;
  if (weight > 900) weight = 900;
  return static_cast<uint16_t>(weight);
}

const Glyph* GlyphCache::lookupGlyph(FontFace face, const StyleRecord& style, int32_t code, float* scale) {
  const int16_t pixelSize = quantizeFontPixelSize(style.fontSize);
  // Size 12 is drawn from the 14 pixel bitmap at about 0.857. The scale is written before the null
  // check, so it is set even when no glyph comes back.
  if (scale != nullptr) *scale = style.fontSize / static_cast<float>(pixelSize);
  if (face == nullptr) return nullptr;
  GlyphKey key;
  key.code = code;
  key.pixelSize = static_cast<uint16_t>(pixelSize);
  key.weight = quantizeFontWeight(style.bold);
  // A face that is already italic must not be slanted a second time.
  key.syntheticItalic = style.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
  key.hinted = style.hinted ? 1 : 0;
  key.face = face;
  if (auto found = glyphs_.find(key); found != glyphs_.end()) return &found->second;
  // Characters this face could not render are remembered, so they are not rasterised again on each
  // request.
  if (missing_.count(key) != 0) return nullptr;

  const RasterizedGlyph rendered = rasterizeGlyph(key);
  // A blank also has no bitmap, but it goes on to be stored as a glyph without a slot, because the
  // layout needs its advance.
  if (rendered.rows == nullptr && !isBlank(code)) {
    missing_.insert(key);
    return nullptr;
  }
  Glyph glyph;
  glyph.width = rendered.width;
  glyph.height = rendered.height;
  glyph.left = rendered.left;
  glyph.top = topAboveLineBottom(face, rendered.bitmapTop, pixelSize);
  // A blank the face lacks takes no room rather than the last glyph's.
  glyph.advance = rendered.loaded ? static_cast<float>(rendered.advance) * 0.015625f : 0.0f;
  auto placed = glyphs_.emplace(key, glyph).first;
  // The atlas keeps a pointer to the key inside the glyphs_ entry, not to the local one, so the
  // entry must neither move nor go away while the slot can be refilled. The key must not be
  // changed through that pointer either.
  if (rendered.rows != nullptr) {
    // The atlas fills the slot again from the key whenever it must.
    void* userData = const_cast<GlyphKey*>(&placed->first);
    placed->second.slot =
        atlas_.atlasAllocate(kImageOneChannel, kSlotBordered, glyph.width, glyph.height, &renderGlyph, userData);
    if (placed->second.slot != nullptr) atlas_.atlasFillSlot(placed->second.slot);
  }
  return &placed->second;
}

const Glyph* GlyphCache::getGlyph(const StyleRecord* style, int32_t code, float* scale) {
  if (scale != nullptr) *scale = 1.0f;
  if (style == nullptr) return nullptr;
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(style->fontSize > 0.0f)) {
    logOnce(kLogWarning, "font size %g is not above 0: no text is drawn in it.", static_cast<double>(style->fontSize));
    return nullptr;
  }
  if (!isCodeUnit(code)) return nullptr;
  const StyleRecord* used = style;
  // Declared outside the branch because used may point to it until the end of the call; the
  // caller's style stays unchanged.
  StyleRecord bounded;
  if (style->fontSize > kFontSizeLimit) {
    logOnce(kLogWarning, "font size %g is above %g: text is drawn at %g.", static_cast<double>(style->fontSize),
            static_cast<double>(kFontSizeLimit), static_cast<double>(kFontSizeLimit));
    bounded = *style;
    bounded.fontSize = kFontSizeLimit;
    used = &bounded;
  }
  if (isEmptyString(used->fontFilename)) return lookupGlyph(familyFace(*used), *used, code, scale);
  const std::vector<FontFace>& faces = fileFaces(*used);
  // Faces are tried in the order the style lists its files, and the first that has the character
  // wins.
  for (FontFace face : faces) {
    if (const Glyph* glyph = lookupGlyph(face, *used, code, scale)) return glyph;
  }
  // The family serves only when no listed file gave a face; a character missing from all opened
  // files is not looked up there.
  if (!faces.empty()) return nullptr;
  return lookupGlyph(familyFace(*used), *used, code, scale);
}

FontFace GlyphCache::familyFace(const StyleRecord& style) {
  const std::u16string_view family = stringView(style.family);
  // familyKnown_ keeps the initial values from passing for a real answer. A null face is
  // remembered as well, so a family that failed is not searched again for the same style.
  if (familyKnown_ && lastItalic_ == style.italic && lastBold_ == style.bold && family == lastFamily_) {
    return lastFamilyFace_;
  }
  lastFamilyFace_ = loadFontFamily(style);
  lastFamily_.assign(family);
  lastItalic_ = style.italic;
  lastBold_ = style.bold;
  familyKnown_ = true;
  return lastFamilyFace_;
}

// The returned reference is to a member that the next call with other files or another index
// refills, so it must not be kept.
const std::vector<FontFace>& GlyphCache::fileFaces(const StyleRecord& style) {
  const std::u16string_view files = stringView(style.fontFilename);
  if (filesKnown_ && lastFileIndex_ == style.fontIndex && files == lastFiles_) return lastFileFaces_;
  lastFileFaces_.clear();
  for (const std::u16string& file : splitFontList(files)) {
    if (FontFace face = loadFontFace(file, style.fontIndex)) lastFileFaces_.push_back(face);
  }
  lastFiles_.assign(files);
  lastFileIndex_ = style.fontIndex;
  filesKnown_ = true;
  return lastFileFaces_;
}

// Made on first use, which is also when textureAtlas is first called from here.
GlyphCache& glyphCache() {
  static GlyphCache cache(textureAtlas());
  return cache;
}

const Glyph* getGlyph(const StyleRecord* style, int32_t code, float* scale) {
  return glyphCache().getGlyph(style, code, scale);
}

// Every pair gets 0, so kerning never shifts a character; the pointer argument is not written.
float pairKerning(const StyleRecord*, int32_t, int32_t, float*) { return 0.0f; }

}  // namespace quarix
