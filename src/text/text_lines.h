#pragma once
// What a layout makes of a text: lines, each a row of spans (runs of one
// style), each a row of positioned glyph records, and an index of every
// span in text order. Positions count UTF-16 units of the source text,
// markup, escapes and entities included; x runs from a line's left edge, y
// down from the top of the text box.

#include <cstdint>
#include <vector>

#include "text/glyph.h"

namespace quarix {

struct TextGlyph {
  uint16_t code = 0;          // the character drawn (decoded; the mask; "." of an ellipsis)
  int32_t charIndex = 0;      // where its source starts (0 for ellipsis dots)
  int16_t sourceLength = 1;   // units of source: 1, 2 for an escape, 4 to 6 for an entity
  int16_t previousLength = 0; // the source length of the record laid out before it
  float scaleX = 1.0f;        // what the glyph's bitmap is drawn scaled by
  float scaleY = 1.0f;
  float advance = 0.0f;       // pen advance
  float kerning = 0.0f;       // the pair-kerning part of the advance
  float x = 0.0f;             // from the line's left edge
  float y = 0.0f;             // from the baseline (macron marks only)
  const Glyph* glyph = nullptr;  // null: nothing drawn (a space, a line feed)
};

struct TextSpan {
  int32_t firstChar = -1;  // -1 while not started
  int32_t charCount = 0;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;  // line spacing x font size of the style it started in
  std::vector<TextGlyph> glyphs;
  int32_t style = 0;       // its number in the style table
  int32_t lineIndex = 0;   // set by the alignment
  int32_t spanIndex = 0;   // set by the alignment
};

struct TextLine {
  int32_t firstChar = -1;
  int32_t charCount = 0;
  float x = 0.0f;
  float y = 0.0f;  // top of the line
  float width = 0.0f;  // without its trailing spaces
  float height = 0.0f;
  float extraPerSpace = 0.0f;
  float extraPerGap = 0.0f;
  int32_t spaceCount = 0;  // spaces, trailing ones left out
  int32_t gapCount = 0;    // characters, trailing spaces left out
  bool paragraphEnd = false;
  bool lastLine = false;
  bool overflow = false;   // ends below the box: not drawn
  std::vector<TextSpan> spans;
};

// Whether record i is a macron mark drawn over the letter after it (the
// two records of a composed vowel share their code and source place).
inline bool isMarkOverNext(const std::vector<TextGlyph>& records, size_t i) {
  return i + 1 < records.size() && records[i].advance == 0.0f && records[i].code != u'\n' &&
         records[i + 1].charIndex == records[i].charIndex && records[i + 1].code == records[i].code;
}

// A text object's LINES; its SPANS point into them and are valid until the
// next layout.
using TextLines = std::vector<TextLine>;
using TextSpanIndex = std::vector<TextSpan*>;

}  // namespace quarix
