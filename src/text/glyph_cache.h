#pragma once
// The glyph cache: (style, character) to a drawable glyph. The face comes
// from the files the style names or from its system family; the glyph is
// rendered once per (code, standard size, weight, slant, hinting, face),
// packed one-channel into the texture atlas and kept for the process.
// Window thread only: no lock.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/glyph.h"
#include "text/style_record.h"

namespace quarix {

class TextureAtlas;

// Font sizes above this are drawn at this size (logged once per size).
inline constexpr float kFontSizeLimit = 4096.0f;

class GlyphCache {
public:
  explicit GlyphCache(TextureAtlas& atlas) : atlas_(atlas) {}
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The glyph of a UTF-16 code unit in the style, or null: no style, a size
  // not above 0, no face, or a character the face lacks. `scale` becomes
  // font_size / the bitmap's pixel size (1 when no face was asked).
  // The font files the style names are tried in order ("a.ttf;;b.ttf");
  // when none of them opens, the style's family serves.
  const Glyph* getGlyph(const StyleRecord* style, int32_t code, float* scale);
  // The glyph of the code in that face (the cache, else rendered now).
  // Tab, line feed, carriage return and space get a glyph without a bitmap
  // when they render nothing; other such characters get none.
  const Glyph* lookupGlyph(FontFace face, const StyleRecord& style, int32_t code, float* scale);

  size_t size() const { return glyphs_.size(); }

private:
  // The faces of the last family and of the last file list asked for: a
  // layout asks for every character in the same few styles, and what a
  // style resolves to never changes (the installed fonts are read once,
  // faces are kept).
  FontFace familyFace(const StyleRecord& style);
  const std::vector<FontFace>& fileFaces(const StyleRecord& style);

  TextureAtlas& atlas_;
  std::u16string lastFamily_;
  bool lastItalic_ = false;
  int32_t lastBold_ = 0;
  bool familyKnown_ = false;
  FontFace lastFamilyFace_ = nullptr;
  std::u16string lastFiles_;
  int32_t lastFileIndex_ = 0;
  bool filesKnown_ = false;
  std::vector<FontFace> lastFileFaces_;
  std::map<GlyphKey, Glyph> glyphs_;
  // Keys that rendered nothing drawable: not rendered again.
  std::set<GlyphKey> missing_;
};

// The process's cache, on the process's atlas.
GlyphCache& glyphCache();
const Glyph* getGlyph(const StyleRecord* style, int32_t code, float* scale);
// The kerning of a pair: always 0.
float pairKerning(const StyleRecord* style, int32_t code, int32_t nextCode, float* scale);

}  // namespace quarix
