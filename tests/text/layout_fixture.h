#pragma once
// A layout with glyphs of known sizes: every character is 10 wide but the
// space (5), the tab (5), the full stop (4) and the line feed (0), drawn
// from a 20-pixel bitmap (so a style of size 20 draws at scale 1), and
// named styles for the markup. Characters listed in `missing` have no glyph.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "support/text_encoding.h"
#include "text/markup_state.h"
#include "text/text_layout.h"

namespace quarix {

class FakeGlyphs final : public GlyphSource {
public:
  static constexpr float kBitmapSize = 20.0f;

  const Glyph* glyph(const StyleRecord& style, int32_t code, float* scale) override {
    *scale = style.fontSize / kBitmapSize;
    ++lookups;
    if (missing.count(code) != 0 || !(style.fontSize > 0.0f)) return nullptr;
    auto found = glyphs.find(code);
    if (found != glyphs.end()) return &found->second;
    Glyph& made = glyphs[code];
    made.width = 8;
    made.height = 12;
    made.left = 1;
    made.top = 15;
    made.advance = 10.0f;
    if (code == u' ' || code == u'\t') made.advance = 5.0f;
    if (code == u'.') made.advance = 4.0f;
    if (code == u'\n') made.advance = 0.0f;
    if (code == u' ' || code == u'\t' || code == u'\n') made.width = made.height = 0;
    return &made;
  }

  std::map<int32_t, Glyph> glyphs;
  std::set<int32_t> missing;
  int lookups = 0;
};

class NamedStyles final : public StyleFinder {
public:
  const StyleRecord* findStyle(std::u16string_view name) override {
    auto found = styles.find(std::u16string(name));
    return found != styles.end() ? &found->second : nullptr;
  }
  StyleRecord& add(const std::u16string& name) {
    StyleRecord& style = styles[name];
    style = StyleRecord{};
    style.header.nameRef = -1;
    setStyleDefaults(&style);
    return style;
  }
  std::map<std::u16string, StyleRecord> styles;
};

// A style of the given size with the size's CHANGED bit (so interning keeps
// it apart from the defaults).
inline StyleRecord sizedStyle(float size) {
  StyleRecord style{};
  style.header.nameRef = -1;
  setStyleDefaults(&style);
  style.fontSize = size;
  style.changed = kStyleFontSize;
  return style;
}

class LayoutFixture {
public:
  LayoutFixture() : base(sizedStyle(20.0f)) {
    request.baseStyle = &base;
    request.width = 1000.0f;
    request.height = 1000.0f;
  }

  // Lays the text out (a line feed appended, as the text objects do) and aligns it.
  const LayoutResult& lay(std::u16string_view text) {
    working.assign(text);
    working += u'\n';
    request.text = working;
    layoutText(request, glyphs, styles, result);
    alignTextLines(request.width, result);
    return result;
  }

  // The characters of a line's records, the line feed left out; others
  // than ASCII as <XXXX>.
  static std::string characters(const TextLine& line) {
    std::string out;
    for (const TextSpan& span : line.spans) {
      for (const TextGlyph& record : span.glyphs) {
        if (record.code == u'\n') continue;
        if (record.code >= 0x20 && record.code < 0x7F) {
          out += static_cast<char>(record.code);
        } else {
          char text[16];
          std::snprintf(text, sizeof text, "<%04X>", record.code);
          out += text;
        }
      }
    }
    return out;
  }
  std::string lines() const {
    std::string out;
    for (const TextLine& line : result.lines) {
      if (!out.empty()) out += '|';
      out += characters(line);
    }
    return out;
  }

  StyleRecord base;
  FakeGlyphs glyphs;
  NamedStyles styles;
  LayoutRequest request;
  LayoutResult result;
  std::u16string working;
};

}  // namespace quarix
