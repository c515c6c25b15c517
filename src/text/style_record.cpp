/*
 * Compares, hashes and merges styles by walking one table that holds the offset, the kind and the
 * CHANGED bit of each drawn member. stylesEqual, styleHash and mergeStyleFields share that table,
 * so a member added to it takes part in all three. The kind decides how the bytes at the offset
 * are read, and a wrong one would read them as another type. The header and the CHANGED word have
 * no row, so none of the three looks at them. The defaults are written member by member instead,
 * so a new member needs a line there as well.
 */
#include "text/style_record.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

#include "objects/core/object_natives.h"

namespace quarix {
namespace {

enum class FieldKind { word, flag, real, text };

struct StyleField {
  size_t offset;
  FieldKind kind;
  int32_t bit;
};

// Every drawn member with its CHANGED bit, in member order.
constexpr StyleField kFields[] = {
    {offsetof(StyleRecord, fontColor), FieldKind::word, kStyleFontColor},
    {offsetof(StyleRecord, fontFilename), FieldKind::text, kStyleFontFilename},
    {offsetof(StyleRecord, fontIndex), FieldKind::word, kStyleFontIndex},
    {offsetof(StyleRecord, family), FieldKind::text, kStyleFamily},
    {offsetof(StyleRecord, fontSize), FieldKind::real, kStyleFontSize},
    {offsetof(StyleRecord, tracking), FieldKind::real, kStyleTracking},
    {offsetof(StyleRecord, kerning), FieldKind::real, kStyleKerning},
    {offsetof(StyleRecord, italic), FieldKind::flag, kStyleItalic},
    {offsetof(StyleRecord, hinted), FieldKind::flag, kStyleHinted},
    {offsetof(StyleRecord, bold), FieldKind::word, kStyleBold},
    {offsetof(StyleRecord, underline), FieldKind::word, kStyleUnderline},
    {offsetof(StyleRecord, valign), FieldKind::word, kStyleValign},
    {offsetof(StyleRecord, voffset), FieldKind::real, kStyleVoffset},
    {offsetof(StyleRecord, aspectRatio), FieldKind::real, kStyleAspectRatio},
    {offsetof(StyleRecord, lineSpacing), FieldKind::real, kStyleLineSpacing},
    {offsetof(StyleRecord, align), FieldKind::word, kStyleAlign},
    {offsetof(StyleRecord, bulletStyle), FieldKind::word, kStyleBulletStyle},
    {offsetof(StyleRecord, bullet), FieldKind::text, kStyleBullet},
    {offsetof(StyleRecord, orphanCount), FieldKind::word, kStyleOrphanCount},
    {offsetof(StyleRecord, indentFirst), FieldKind::real, kStyleIndentFirst},
    {offsetof(StyleRecord, marginLeft), FieldKind::real, kStyleMarginLeft},
    {offsetof(StyleRecord, marginRight), FieldKind::real, kStyleMarginRight},
    {offsetof(StyleRecord, marginTop), FieldKind::real, kStyleMarginTop},
    {offsetof(StyleRecord, marginBottom), FieldKind::real, kStyleMarginBottom},
};
// Catches a row left out or added by mistake: there are 24 drawn members with one bit each, 0x1 up
// to 0x800000. It counts rows only; a wrong offset, kind or bit would still compile.
static_assert(std::size(kFields) == 24);

// The member at a byte offset of the record. T must be the type that the field's kind stands for,
// since nothing checks it here.
template <typename T>
T& at(StyleRecord& style, size_t offset) {
  return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&style) + offset);
}
template <typename T>
const T& at(const StyleRecord& style, size_t offset) {
  return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(&style) + offset);
}

// The second test is for two NaNs, which == calls different. -0 and 0 already pass the first.
bool realsEqual(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Equal reals give equal words: -0 is 0 and every NaN is one NaN.
uint32_t realWord(float value) {
  if (std::isnan(value)) return 0x7FC00000u;
  if (value == 0.0f) return 0;
  uint32_t word = 0;
  // Takes the bits of the float without an illegal pointer cast: 1.0f becomes 0x3F800000.
  std::memcpy(&word, &value, sizeof word);
  return word;
}

// Folds one value into the running hash. The shifted copies of the old hash make the order count,
// so the same number in margin_left and in margin_right weighs differently.
uint64_t mix(uint64_t hash, uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  return hash;
}

}  // namespace

// String pointers are simply overwritten, as the collector owns the strings. The changed word is
// cleared too, so a style reset this way merges nothing until a member is assigned again.
void setStyleDefaults(StyleRecord* style) {
  if (style == nullptr) return;
  style->fontColor = 0x000000FFu;
  style->fontFilename = nullptr;
  style->fontIndex = 0;
  style->family = nullptr;
  style->fontSize = 0.0f;
  style->tracking = 0.0f;
  style->kerning = 1.0f;
  style->italic = false;
  style->hinted = false;
  style->bold = 400;
  style->underline = 0;
  style->valign = 0;
  style->voffset = 0.0f;
  style->aspectRatio = 1.0f;
  style->lineSpacing = 1.0f;
  style->align = kAlignLeft;
  style->bulletStyle = 0;
  style->bullet = nullptr;
  style->orphanCount = 0;
  style->indentFirst = 0.0f;
  style->marginLeft = 0.0f;
  style->marginRight = 0.0f;
  style->marginTop = 0.0f;
  style->marginBottom = 0.0f;
  style->changed = 0;
}

void initStyle(StyleRecord* style) {
  if (style == nullptr) return;
  initObjectHeader(&style->header);
  setStyleDefaults(style);
}

void destroyStyle(StyleRecord*) {}

// Stops at the first member that differs. A style whose bold was assigned 400 equals one that
// merely has the default 400, although their changed words differ.
bool stylesEqual(const StyleRecord& a, const StyleRecord& b) {
  for (const StyleField& field : kFields) {
    switch (field.kind) {
      case FieldKind::word:
        // fontColor is unsigned in the record; reading it through the signed type of the same
        // width is allowed and does not affect equality.
        if (at<int32_t>(a, field.offset) != at<int32_t>(b, field.offset)) return false;
        break;
      case FieldKind::flag:
        if (at<bool>(a, field.offset) != at<bool>(b, field.offset)) return false;
        break;
      case FieldKind::real:
        if (!realsEqual(at<float>(a, field.offset), at<float>(b, field.offset))) return false;
        break;
      case FieldKind::text:
        if (!stringsEqual(at<ScriptString*>(a, field.offset), at<ScriptString*>(b, field.offset))) return false;
        break;
    }
  }
  return true;
}

// Two styles that stylesEqual calls equal must hash alike, because StyleTable compares a style
// only with the entries under its own hash. A mismatch would store the same style twice under two
// numbers.
uint64_t styleHash(const StyleRecord& style) {
  uint64_t hash = 0;
  for (const StyleField& field : kFields) {
    switch (field.kind) {
      case FieldKind::word: hash = mix(hash, static_cast<uint32_t>(at<int32_t>(style, field.offset))); break;
      case FieldKind::flag: hash = mix(hash, at<bool>(style, field.offset) ? 1 : 0); break;
      case FieldKind::real: hash = mix(hash, realWord(at<float>(style, field.offset))); break;
      case FieldKind::text:
        // Hashes the characters and not the pointer, so equal texts held in different string
        // objects agree.
        hash = mix(hash, std::hash<std::u16string_view>{}(stringView(at<ScriptString*>(style, field.offset))));
        break;
    }
  }
  return hash;
}

// Leaves the target's changed word alone, so a caller that wants the merged bits recorded has to
// add them itself. Bits that belong to no member are ignored. With bits 0x110 only font_size
// (0x10) and bold (0x100) are copied.
void mergeStyleFields(StyleRecord& target, const StyleRecord& source, int32_t bits) {
  for (const StyleField& field : kFields) {
    if ((bits & field.bit) == 0) continue;
    switch (field.kind) {
      case FieldKind::word: at<int32_t>(target, field.offset) = at<int32_t>(source, field.offset); break;
      case FieldKind::flag: at<bool>(target, field.offset) = at<bool>(source, field.offset); break;
      case FieldKind::real: at<float>(target, field.offset) = at<float>(source, field.offset); break;
      case FieldKind::text: at<ScriptString*>(target, field.offset) = at<ScriptString*>(source, field.offset); break;
    }
  }
}

}  // namespace quarix
