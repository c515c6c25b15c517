#pragma once
// One character of one face rendered at one of the standard pixel sizes,
// and the key it is cached under. Text of any size is drawn from the
// bitmap of the nearest standard size at or above it, scaled down.

#include <cstdint>
#include <tuple>

// FreeType's face handle (FT_Face), without FreeType's headers.
struct FT_FaceRec_;

namespace quarix {

struct AtlasSlot;
using FontFace = FT_FaceRec_*;

struct Glyph {
  // The bitmap: one channel, bordered; null when the character draws
  // nothing (a space, a tab). The slot may still be dirty when no renderer
  // existed at the time: AtlasSlot::fill() uploads it then.
  AtlasSlot* slot = nullptr;
  int32_t width = 0;    // bitmap pixels
  int32_t height = 0;   // bitmap rows
  int32_t left = 0;     // from the pen position to the bitmap's left edge
  int32_t top = 0;      // from the bottom of the line box up to the bitmap's top edge
  float advance = 0.0f; // horizontal advance in pixels
};

struct GlyphKey {
  int32_t code = 0;         // UTF-16 code unit
  uint16_t pixelSize = 0;   // quantizeFontPixelSize
  uint16_t weight = 400;    // quantizeFontWeight: 100 .. 900
  uint8_t syntheticItalic = 0;
  uint8_t hinted = 0;
  FontFace face = nullptr;

  friend bool operator<(const GlyphKey& a, const GlyphKey& b) {
    return std::tie(a.code, a.pixelSize, a.weight, a.syntheticItalic, a.hinted, a.face) <
           std::tie(b.code, b.pixelSize, b.weight, b.syntheticItalic, b.hinted, b.face);
  }
};

// The first of 4, 6, 8, 9, 10, 11, 14, 16, 24, 32, 48, 64, 128, 256 at least
// `size`; 512 for anything larger.
int16_t quantizeFontPixelSize(float size);
// A style's "bold" to the nearest hundred, clamped to 100 .. 900.
uint16_t quantizeFontWeight(int32_t bold);

}  // namespace quarix
