// libFuzzer target: arbitrary bytes opened as a font face (FreeType reads
// them, as it reads every font file a style names) and a few characters of
// it cached as glyphs at several sizes, weights and slants. Any result is
// fine; crashes, leaks and sanitizer reports are not.
#include <cstddef>
#include <cstdint>

#include "renderers/atlas/texture_atlas.h"
#include "text/font_faces.h"
#include "text/glyph_cache.h"
#include "text/style_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarix;
  FontFace face = openFontFace(data, size, 0);
  if (face == nullptr) return 0;
  {
    // No renderer: the glyphs are rendered and placed, never uploaded.
    TextureAtlas atlas;
    GlyphCache cache(atlas);
    StyleRecord style{};
    setStyleDefaults(&style);
    const float sizes[] = {3.5f, 14.0f, 300.0f};
    const int32_t codes[] = {'A', 'B', ' ', '\t', 0x416, 0xFFFD};
    for (float fontSize : sizes) {
      style.fontSize = fontSize;
      style.bold = fontSize > 100 ? 900 : 400;
      style.italic = fontSize < 10;
      style.hinted = fontSize > 10 && fontSize < 100;
      for (int32_t code : codes) {
        float scale = 0;
        cache.lookupGlyph(face, style, code, &scale);
      }
    }
  }
  closeFontFace(face);
  return 0;
}
