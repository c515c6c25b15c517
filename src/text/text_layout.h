#pragma once
// The layout engine: marked-up text into lines, spans and positioned glyph
// records inside a box (styles, glyphs, wrapping, clipping to the box's
// height, password masking, the ellipsis), then the lines aligned and the
// span index made. It uses the process's markup state and style table, so
// it runs on the window thread only.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/glyph.h"
#include "text/style_record.h"
#include "text/text_lines.h"

namespace quarix {

// Text beyond this many units is not laid out (logged once per length).
inline constexpr size_t kTextLayoutLimit = 1u << 20;

// Where the layout takes glyphs from: the glyph cache, or a test's own.
class GlyphSource {
public:
  virtual ~GlyphSource() = default;
  // Null when the style has none for the code; `scale` as the glyph cache
  // gives it.
  virtual const Glyph* glyph(const StyleRecord& style, int32_t code, float* scale) = 0;
};

// Where a tag's name finds its style object.
class StyleFinder {
public:
  virtual ~StyleFinder() = default;
  virtual const StyleRecord* findStyle(std::u16string_view name) = 0;
};

// The process's glyph cache as a GlyphSource.
GlyphSource& cachedGlyphs();

struct LayoutRequest {
  // The working text: what is shown, a line feed appended.
  std::u16string_view text;
  const StyleRecord* baseStyle = nullptr;
  float width = 0.0f;
  float height = 0.0f;
  int32_t firstVisibleLine = 0;
  int32_t firstVisibleCharacter = 0;
  bool multiline = true;
  bool wordWrap = true;
  bool formattingMarks = false;
  bool mask = false;  // hide_password
  bool ellipsis = false;
};

struct LayoutResult {
  TextLines lines;
  TextSpanIndex spans;
  int32_t lineCount = 0;
  int32_t lastVisibleLine = 0;
  int32_t lastVisibleCharacter = 0;
  float nativeWidth = 0.0f;
  float nativeHeight = 0.0f;
};

// Lays the text out anew into `result` (its lines and spans rebuilt, the
// span index emptied). A box without width or height ("Width is zero.",
// "Height is zero.") or a request without a style ("No style set.") leaves
// no lines (level 20).
void layoutText(const LayoutRequest& request, GlyphSource& glyphs, StyleFinder& styles, LayoutResult& result);

// Fills the span index and aligns each line by the alignment of its first
// span's style inside `width` (nothing without a width).
void alignTextLines(float width, LayoutResult& result);

}  // namespace quarix
