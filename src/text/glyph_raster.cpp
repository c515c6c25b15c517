/*
 * Renders a glyph key to packed 8-bit rows through FreeType. rasterizeGlyph sets up the face,
 * loads the outline, applies the synthetic styles, checks the size and only then renders and
 * packs. Two things are shared by the whole process without a lock: the settings last made on a
 * face, and one row buffer that the next packed glyph overwrites. Calls must therefore not
 * overlap, and rows must be used or copied before the next rendering.
 */
#include "text/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <cstring>
#include <vector>

#include "support/log.h"
#include "text/text_log.h"

namespace quarix {
namespace {

// What was last set on a face. Faces are shared by every cache, so this
// is the process's, as the faces are.
struct FaceSettings {
  FT_Face face = nullptr;
  FT_Encoding encoding = FT_ENCODING_NONE;
  uint16_t pixelSize = 0;
};

FaceSettings& lastSettings() {
  static FaceSettings settings;
  return settings;
}

void prepareFace(FT_Face face, uint16_t pixelSize) {
  FaceSettings& last = lastSettings();
  // Another face needs both its character map and its size set. So does a face whose last
  // selection did not end on a Unicode map.
  if (face != last.face || last.encoding != FT_ENCODING_UNICODE) {
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    last.face = face;
    // Records the map the face really has, not the one asked for: when the selection fails, the
    // next call tries again.
    last.encoding = face->charmap != nullptr ? face->charmap->encoding : FT_ENCODING_NONE;
    last.pixelSize = pixelSize;
  }
  if (pixelSize != last.pixelSize) {
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    last.pixelSize = pixelSize;
  }
}

std::vector<uint8_t>& rowBuffer() {
  static std::vector<uint8_t> rows;
  return rows;
}

// The outline's extent in whole pixels, checked before anything is allocated.
bool outlineTooLarge(FT_GlyphSlot slot, const GlyphKey& key) {
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  // Outline units are 1/64 pixel, and the division drops the fraction: 131135 gives 2048 and
  // passes, 131136 gives 2049 and is refused. Widening before the subtraction keeps extreme boxes
  // from overflowing where FreeType's long has 32 bits.
  const int64_t width = (static_cast<int64_t>(box.xMax) - box.xMin) / 64;
  const int64_t height = (static_cast<int64_t>(box.yMax) - box.yMin) / 64;
  if (width <= kGlyphSideLimit && height <= kGlyphSideLimit) return false;
  logOnce(kLogWarning, "glyph of character %d at %d pixels is too large to draw.", key.code, key.pixelSize);
  return true;
}

// Packs the bitmap's rows top first, whichever way FreeType's pitch runs.
const uint8_t* packRows(const FT_Bitmap& bitmap) {
  const auto width = static_cast<size_t>(bitmap.width);
  const auto height = static_cast<size_t>(bitmap.rows);
  std::vector<uint8_t>& rows = rowBuffer();
  rows.resize(width * height);
  const int pitch = bitmap.pitch;
  // With a negative pitch the top row lies last in memory: for pitch -16 and 3 rows it starts at
  // byte 32, and the loop steps back to 16 and 0. The height must be at least 1, which
  // rasterizeGlyph checks.
  const unsigned char* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer + static_cast<ptrdiff_t>(-pitch) * (height - 1);
  for (size_t row = 0; row < height; ++row) {
    std::memcpy(rows.data() + row * width, top + static_cast<ptrdiff_t>(row) * pitch, width);
  }
  return rows.data();
}

uint64_t renderCount = 0;

}  // namespace

// The result has three stages: nothing loaded; loaded with an advance but no rows, as for a space;
// or complete with its bitmap.
RasterizedGlyph rasterizeGlyph(const GlyphKey& key) {
  RasterizedGlyph result;
  FT_Face face = key.face;
  if (face == nullptr || key.code < 0) return result;
  // Counts attempts, including those that end early below.
  ++renderCount;
  prepareFace(face, key.pixelSize);
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(key.code));
  // Index 0 is the font's missing-glyph shape, which is not drawn in place of the character.
  if (index == 0) return result;
  const FT_Int32 flags = key.hinted ? FT_LOAD_NO_BITMAP : (FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
  if (FT_Load_Glyph(face, index, flags) != 0) return result;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return result;
  // Slant and emboldening work on the loaded outline, so they come before the size check and the
  // rendering. Weight 700 adds nothing here, 800 emboldens once and 900 twice.
  if (key.syntheticItalic) FT_GlyphSlot_Oblique(slot);
  if (key.weight >= 800) FT_GlyphSlot_Embolden(slot);
  if (key.weight >= 900) FT_GlyphSlot_Embolden(slot);
  if (outlineTooLarge(slot, key)) return result;
  result.loaded = true;
  // Read after emboldening, which widens the advance too.
  result.advance = slot->advance.x;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return result;
  const FT_Bitmap& bitmap = slot->bitmap;
  result.left = slot->bitmap_left;
  result.bitmapTop = slot->bitmap_top;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr || bitmap.width == 0 || bitmap.rows == 0) {
    return result;
  }
  result.width = static_cast<int32_t>(bitmap.width);
  result.height = static_cast<int32_t>(bitmap.rows);
  result.rows = packRows(bitmap);
  return result;
}

uint64_t glyphRenderCount() { return renderCount; }

const void* renderGlyph(void* key) {
  if (key == nullptr) return nullptr;
  return rasterizeGlyph(*static_cast<const GlyphKey*>(key)).rows;
}

void forgetRasterFace(FontFace face) {
  // A null face matches no real one, so the next prepareFace does the full setup.
  if (lastSettings().face == face) lastSettings() = FaceSettings{};
}

}  // namespace quarix
