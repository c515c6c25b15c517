#pragma once
// Renders one glyph key with FreeType: the face's Unicode character map at
// the key's pixel size (both set on the face only when they change),
// outlines only, synthetic slant and emboldening, 8-bit anti-aliasing.

#include <cstdint>

#include "text/glyph.h"

namespace quarix {

// A glyph larger than this on either side is not drawn (a broken or hostile
// font could ask for a bitmap of gigabytes).
inline constexpr int32_t kGlyphSideLimit = 2048;

struct RasterizedGlyph {
  bool loaded = false;      // the face has the character and its outline loaded
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;         // FreeType's bitmap_left
  int32_t bitmapTop = 0;    // FreeType's bitmap_top
  int64_t advance = 0;      // 26.6 fixed point
  // width x height bytes, top row first, packed; null for an empty bitmap.
  // Valid until the next rendering.
  const uint8_t* rows = nullptr;
};

RasterizedGlyph rasterizeGlyph(const GlyphKey& key);
// How many times rasterizeGlyph has rendered a glyph in this process.
uint64_t glyphRenderCount();
// The rows of rasterizeGlyph, or null: what the atlas asks for whenever it
// fills the glyph's slot. `key` is a GlyphKey.
const void* renderGlyph(void* key);
// A face that is being closed is no longer the one last set up: the next
// face at its address must be set up anew.
void forgetRasterFace(FontFace face);

}  // namespace quarix
