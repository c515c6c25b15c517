#pragma once
// The record of the script class "style": what a text is drawn with (font,
// size, colour, weight, paragraph settings) and a word of CHANGED bits that
// says which members the script assigned. Markup merges a style over the
// styles beneath it field by field, only where its bit is set.

#include <cstdint>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

// The member order is the script class's: the compiled layout follows it.
struct StyleRecord {
  ObjectHeaderLayout header;
  uint32_t fontColor;         // "font_color", 0xRRGGBBAA
  ScriptString* fontFilename; // "font_filename": files tried in order, ";" between them
  int32_t fontIndex;          // "font_index": the face within a file
  ScriptString* family;       // "family": a system font family
  float fontSize;             // "font_size"
  float tracking;             // "tracking"
  float kerning;              // "kerning"
  bool italic;                // "italic"
  bool hinted;                // "hinted"
  int32_t bold;               // "bold": the weight, 400 regular, 700 bold
  int32_t underline;          // "underline"
  int32_t valign;             // "valign"
  float voffset;              // "voffset"
  float aspectRatio;          // "aspect_ratio"
  float lineSpacing;          // "line_spacing"
  int32_t align;              // "align"
  int32_t bulletStyle;        // "bullet_style"
  ScriptString* bullet;       // "bullet"
  int32_t orphanCount;        // "orphan_count"
  float indentFirst;          // "indent_first"
  float marginLeft;           // "margin_left"
  float marginRight;          // "margin_right"
  float marginTop;            // "margin_top"
  float marginBottom;         // "margin_bottom"
  int32_t changed;            // "CHANGED": the bits of the assigned members
};

// The CHANGED bit of each member; the bit of "hinted" lies out of sequence.
inline constexpr int32_t kStyleFontColor = 0x1;
inline constexpr int32_t kStyleFontFilename = 0x2;
inline constexpr int32_t kStyleFontIndex = 0x4;
inline constexpr int32_t kStyleFamily = 0x8;
inline constexpr int32_t kStyleFontSize = 0x10;
inline constexpr int32_t kStyleTracking = 0x20;
inline constexpr int32_t kStyleKerning = 0x40;
inline constexpr int32_t kStyleItalic = 0x80;
inline constexpr int32_t kStyleHinted = 0x800000;
inline constexpr int32_t kStyleBold = 0x100;
inline constexpr int32_t kStyleUnderline = 0x200;
inline constexpr int32_t kStyleValign = 0x400;
inline constexpr int32_t kStyleVoffset = 0x800;
inline constexpr int32_t kStyleAspectRatio = 0x1000;
inline constexpr int32_t kStyleLineSpacing = 0x2000;
inline constexpr int32_t kStyleAlign = 0x4000;
inline constexpr int32_t kStyleBulletStyle = 0x8000;
inline constexpr int32_t kStyleBullet = 0x10000;
inline constexpr int32_t kStyleOrphanCount = 0x20000;
inline constexpr int32_t kStyleIndentFirst = 0x40000;
inline constexpr int32_t kStyleMarginLeft = 0x80000;
inline constexpr int32_t kStyleMarginRight = 0x100000;
inline constexpr int32_t kStyleMarginTop = 0x200000;
inline constexpr int32_t kStyleMarginBottom = 0x400000;

// The class constants "align_left" ... "align_loose".
inline constexpr int32_t kAlignLeft = 0;
inline constexpr int32_t kAlignCentre = 1;
inline constexpr int32_t kAlignRight = 2;
inline constexpr int32_t kAlignFull = 3;
inline constexpr int32_t kAlignLoose = 4;

// "C1": the object header, then the defaults (opaque black, no font, size
// 0, kerning, aspect ratio and line spacing 1, weight 400, nothing changed).
void initStyle(StyleRecord* style);
// The defaults without touching the header.
void setStyleDefaults(StyleRecord* style);
// "D1": nothing to release (the strings are the collector's).
void destroyStyle(StyleRecord* style);

// The on-set native of every member: it records that the member was set.
template <int32_t Bit>
void styleMemberSet(StyleRecord* style) {
  if (style != nullptr) style->changed |= Bit;
}

// Whether the drawn values (every member but the header and CHANGED) are
// equal: strings by their text, null as empty; reals numerically, except
// that NaN equals NaN, so a style never stops being equal to its own copy.
bool stylesEqual(const StyleRecord& a, const StyleRecord& b);
// A hash that agrees with stylesEqual.
uint64_t styleHash(const StyleRecord& style);
// Copies into `target` every member whose bit is set in `bits` (strings by
// reference).
void mergeStyleFields(StyleRecord& target, const StyleRecord& source, int32_t bits);

}  // namespace quarix
