/*
 * Edits the markup source of a text_editable_2d by way of its laid-out lines. An edit starts with
 * updateCursor, which lays out a dirty object and hit-tests cursorPos for cursorOffset and the
 * source lengths on both sides. It then changes the offset or the text, marks the object dirty and
 * calls keepCursorVisible, which lays out again and derives cursorPos from the offset. Without
 * that last step the next updateCursor would overwrite the new offset. Moves by line change
 * cursorPos or the scrolling instead. Searches see only the lines in the layout, so an offset
 * outside them has to be scrolled to first.
 */
#include "text/text_editing.h"

#include <algorithm>
#include <clocale>
#include <cwctype>

#include <locale.h>

#include "objects/system/desktop_natives.h"
#include "support/log.h"
#include "text/markup_parse.h"
#include "text/text_layout.h"
#include "text/text_log.h"
#include "text/text_object_layout.h"

namespace quarix {
namespace {

// Scrolling one line at a time ends within the text's lines; this only
// bounds a layout that never settles.
constexpr int kScrollSteps = 1 << 16;

// Null for an empty text as well as for a missing or empty layout, so a caller that gets a list
// may use front() and back() without a test.
const TextLines* linesOf(const TextEditable2dRecord* object) {
  if (object == nullptr || isEmptyString(object->base.text) || object->base.lines == nullptr) return nullptr;
  const TextLines& lines = object->base.lines->lines;
  return lines.empty() ? nullptr : &lines;
}

bool hasStyle(const TextEditable2dRecord* object) { return object != nullptr && object->base.style != nullptr; }

void setDirty(TextEditable2dRecord* object) { object->base.base.base.dirty = true; }

// Does not check the range: callers scroll by -1 only while firstVisibleLine is above 0.
void scrollBy(TextEditable2dRecord* object, int32_t lines) {
  object->base.firstVisibleLine += lines;
  setDirty(object);
}

// The text as stored, to edit; and back.
std::u16string textOf(const TextEditable2dRecord* object) { return std::u16string(stringView(object->base.text)); }
void storeText(TextEditable2dRecord* object, const std::u16string& text) {
  object->base.text = scriptStringFromWide(text);
  setDirty(object);
}

// Compared in 64 bits, so the text's size is not narrowed to the offset's type. In a text of 5
// units, -3 gives 0 and 12 gives 5.
size_t clampedOffset(int32_t offset, const std::u16string& text) {
  return static_cast<size_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(text.size())));
}

// The clamped start keeps string::erase from throwing, and a negative count becomes 0 instead of a
// huge size_t. A count that runs past the end is cut there by string::erase.
void erase(std::u16string& text, int32_t offset, int32_t count) {
  const size_t at = clampedOffset(offset, text);
  text.erase(at, static_cast<size_t>(std::max(count, 0)));
}

bool fits(size_t length, size_t adding) {
  if (length + adding <= kEditableTextLimit) return true;
  logOnce(kLogWarning, "an editable text cannot grow past %zu units: the rest is not inserted.", kEditableTextLimit);
  return false;
}

// Offset where a span's records leave off: the one a position stops at.
bool stopsAt(const TextLine& line, const TextGlyph& record, float x) {
  // Compares with the middle of the glyph, so the cursor goes to the nearer side. With the line at
  // 10, the record at 20 and an advance of 8 the middle is 34: x = 33 stops at this record, x = 35
  // goes on to the next.
  return line.x + record.x + 0.5f * record.advance >= x;
}

}  // namespace

TextPlace lineAtY(const TextEditable2dRecord* object, float y) {
  TextPlace place;
  const TextLines* lines = linesOf(object);
  if (lines == nullptr) return place;
  // Searched from the bottom, which relies on the lines being stored from top to bottom. With tops
  // at 0, 20 and 40, y = 25 gives index 1; a y above the first top gives no line.
  for (size_t i = lines->size(); i-- > 0;) {
    if ((*lines)[i].y <= y) {
      place.line = &(*lines)[i];
      place.lineIndex = static_cast<int32_t>(i);
      return place;
    }
  }
  return place;
}

const TextSpan* spanAtX(const TextLine& line, float x) {
  if (line.spans.empty()) return nullptr;
  for (size_t i = 0; i + 1 < line.spans.size(); ++i) {
    const TextSpan& span = line.spans[i];
    if (x <= line.x + span.x + span.width) return &span;
  }
  return &line.spans.back();
}

TextPlace placeOfOffset(const TextEditable2dRecord* object, int32_t offset) {
  TextPlace place;
  const TextLines* lines = linesOf(object);
  if (lines == nullptr) return place;
  const TextLine& last = lines->back();
  // The end of the text lies in no line's half-open range, so it is matched to the last line
  // before the search. An offset where two lines meet belongs to the later one.
  if (offset == last.firstChar + last.charCount) {
    place.line = &last;
    place.lineIndex = static_cast<int32_t>(lines->size() - 1);
  } else {
    for (size_t i = 0; i < lines->size(); ++i) {
      const TextLine& line = (*lines)[i];
      if (line.firstChar <= offset && offset < line.firstChar + line.charCount) {
        place.line = &line;
        place.lineIndex = static_cast<int32_t>(i);
        break;
      }
    }
  }
  if (place.line == nullptr) return place;
  for (const TextSpan& span : place.line->spans) {
    // The end is included here, unlike for lines: an offset where two spans meet is found in the
    // earlier one.
    if (span.firstChar <= offset && offset <= span.firstChar + span.charCount) {
      place.span = &span;
      break;
    }
  }
  if (place.span == nullptr || place.span->glyphs.empty()) return place;
  const std::vector<TextGlyph>& records = place.span->glyphs;
  if (offset > records.back().charIndex) {
    place.record = static_cast<int32_t>(records.size() - 1);
    return place;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].charIndex == offset && !isMarkOverNext(records, i)) {
      place.record = static_cast<int32_t>(i);
      break;
    }
  }
  return place;
}

// Needs a place with both a line and a span. A record index outside the span, such as the -1 of a
// place without a record, gives the span's right edge.
Vec2 positionOfRecord(const TextPlace& place) {
  const TextLine& line = *place.line;
  const TextSpan& span = *place.span;
  if (place.record >= 0 && static_cast<size_t>(place.record) < span.glyphs.size()) {
    const TextGlyph& record = span.glyphs[static_cast<size_t>(place.record)];
    return {line.x + record.x, record.y + line.y};
  }
  return {line.x + span.x + span.width, span.y + line.y};
}

bool positionOfOffset(const TextEditable2dRecord* object, int32_t offset, Vec2* position) {
  const TextLines* lines = linesOf(object);
  if (lines == nullptr) return false;
  const TextLine& last = lines->back();
  // No record starts at the end of the text, so its position is the right edge of the last one. If
  // the last line starts at 12 and holds 5 units, offset 17 is that end.
  if (offset == last.firstChar + last.charCount && !last.spans.empty() && !last.spans.back().glyphs.empty()) {
    const TextGlyph& record = last.spans.back().glyphs.back();
    *position = {last.x + record.x + record.advance, last.y};
    return true;
  }
  for (const TextLine& line : *lines) {
    for (const TextSpan& span : line.spans) {
      for (size_t i = 0; i < span.glyphs.size(); ++i) {
        // The y returned is the line's top and not the record's own, so lineAtY finds the same
        // line again from the result.
        if (span.glyphs[i].charIndex != offset || isMarkOverNext(span.glyphs, i)) continue;
        *position = {line.x + span.glyphs[i].x, line.y};
        return true;
      }
    }
  }
  return false;
}

bool visibleEnd(const TextEditable2dRecord* object, int32_t* end) {
  const TextLines* lines = linesOf(object);
  if (lines == nullptr) return false;
  for (size_t i = lines->size(); i-- > 0;) {
    const TextLine& line = (*lines)[i];
    if (line.overflow) continue;
    *end = line.firstChar + line.charCount;
    return true;
  }
  return false;
}

HitResult hitTest(const TextEditable2dRecord* object, const Vec2& position) {
  HitResult hit;
  const TextPlace place = lineAtY(object, position.y);
  const TextSpan* span = place.line != nullptr ? spanAtX(*place.line, position.x) : nullptr;
  // With nothing to hit, as in an empty text, the defaults stand: offset 0, atEndOfText true and
  // both lengths 0.
  if (span == nullptr || span->glyphs.empty()) return hit;
  hit.atEndOfText = false;
  const auto stop = [&hit](const TextGlyph& record) {
    hit.offset = record.charIndex;
    hit.sizeLeft = record.previousLength;
    hit.sizeRight = record.sourceLength;
  };
  for (const TextGlyph& record : span->glyphs) {
    if (stopsAt(*place.line, record, position.x)) {
      stop(record);
      return hit;
    }
  }
  const TextGlyph& last = span->glyphs.back();
  // The place after a line feed belongs to the next line, so a position to the right of this one
  // stops before the line feed.
  if (last.code == u'\n') {
    stop(last);
    return hit;
  }
  // Past the last record the cursor stands after its whole source: an entity of 4 units at 7 gives
  // offset 11 with 4 to the left. Nothing lies to the right in this span, so sizeRight is 0;
  // atEndOfText stays false and the offset alone tells the place.
  hit.offset = last.charIndex + last.sourceLength;
  hit.sizeLeft = last.sourceLength;
  hit.sizeRight = 0;
  return hit;
}

void layOutIfDirty(TextEditable2dRecord* object) {
  if (!object->base.base.base.dirty) return;
  layoutTextObject(&object->base);
  alignTextObject(&object->base);
}

void updateCursor(TextEditable2dRecord* object) {
  layOutIfDirty(object);
  const HitResult hit = hitTest(object, object->cursorPos);
  object->cursorOffset = hit.offset;
  object->atEndOfText = hit.atEndOfText;
  object->sizeLeft = hit.sizeLeft;
  object->sizeRight = hit.sizeRight;
  // Equal offsets mean no selection. This catches a selection left over from a longer text.
  if (object->selectionOffset > static_cast<int32_t>(stringLength(object->base.text))) {
    object->selectionOffset = object->cursorOffset;
  }
}

void keepCursorVisible(TextEditable2dRecord* object) {
  for (int step = 0; step < kScrollSteps; ++step) {
    layOutIfDirty(object);
    // When no record starts at the offset, cursorPos keeps its old value. The position has to be
    // found again on each pass, since scrolling by a line changes where the offset stands.
    positionOfOffset(object, object->cursorOffset, &object->cursorPos);
    const TextPlace place = lineAtY(object, object->cursorPos.y);
    // A first line taller than the box is as far as scrolling goes.
    if (place.line == nullptr || !place.line->overflow || place.lineIndex == 0) return;
    scrollBy(object, 1);
  }
}

void scrollToOffset(TextEditable2dRecord* object, int32_t offset) {
  for (int step = 0; step < kScrollSteps; ++step) {
    layOutIfDirty(object);
    const TextLines* lines = linesOf(object);
    if (lines == nullptr) {
      // An empty text has no line to scroll to, so the scrolling returns to the top.
      if (object->base.firstVisibleLine != 0) {
        object->base.firstVisibleLine = 0;
        setDirty(object);
      }
      return;
    }
    int32_t end = 0;
    // With only a line taller than the box shown, no scrolling shows more.
    if (!visibleEnd(object, &end)) return;
    const int32_t first = lines->front().firstChar;
    // If the lines shown run from offset 40 to 90, offset 30 scrolls up, 95 scrolls down and 90 is
    // already in view. At the top of the text an offset before the first line passes to the next
    // test and ends the search.
    if (offset < first && object->base.firstVisibleLine > 0) {
      scrollBy(object, -1);
    } else if (offset <= end) {
      return;
    } else {
      scrollBy(object, 1);
    }
  }
}

bool moveLeft(TextEditable2dRecord* object) {
  if (!hasStyle(object)) return false;
  const TextLines* lines = object->base.lines != nullptr ? &object->base.lines->lines : nullptr;
  // At the start of the first line in the layout, the character to the left is on a line not laid
  // out. One line is scrolled in first, and keepCursorVisible then moves cursorPos to where the
  // same offset now stands; otherwise updateCursor would hit other text.
  if (object->base.firstVisibleLine > 0 &&
      (lines == nullptr || lines->empty() || lines->front().firstChar >= object->cursorOffset)) {
    scrollBy(object, -1);
    keepCursorVisible(object);
  }
  updateCursor(object);
  if (object->cursorOffset <= 0) return false;
  // Steps over the whole source of the character before: from offset 11, after an entity of 4
  // units, to 7.
  object->cursorOffset -= object->sizeLeft;
  setDirty(object);
  keepCursorVisible(object);
  return true;
}

bool moveRight(TextEditable2dRecord* object) {
  if (!hasStyle(object)) return false;
  updateCursor(object);
  // After the last record sizeRight is 0 and the offset stays as it is.
  object->cursorOffset += object->sizeRight;
  setDirty(object);
  keepCursorVisible(object);
  return true;
}

bool moveUp(TextEditable2dRecord* object) {
  if (!hasStyle(object)) return false;
  updateCursor(object);
  const TextPlace place = lineAtY(object, object->cursorPos.y);
  const bool onText = place.line != nullptr && spanAtX(*place.line, object->cursorPos.x) != nullptr;
  if (onText && place.lineIndex > 0) {
    // Only y changes, and updateCursor does not write cursorPos, so x outlasts a pass over shorter
    // lines and the cursor returns to its column on a longer one.
    object->cursorPos.y = object->base.lines->lines[static_cast<size_t>(place.lineIndex - 1)].y;
  } else if (object->base.firstVisibleLine > 0) {
    // On the first line shown cursorPos stays and the text moves beneath it, so the same position
    // hits what has scrolled into its place.
    scrollBy(object, -1);
  } else {
    return false;
  }
  setDirty(object);
  updateCursor(object);
  return true;
}

bool moveDown(TextEditable2dRecord* object) {
  if (!hasStyle(object)) return false;
  updateCursor(object);
  // Fetched after updateCursor, which may have laid the text out again. When onText is true this
  // is not null, as lineAtY found its line in the same list.
  const TextLines* lines = linesOf(object);
  const TextPlace place = lineAtY(object, object->cursorPos.y);
  const bool onText = place.line != nullptr && spanAtX(*place.line, object->cursorPos.x) != nullptr;
  if (onText && static_cast<size_t>(place.lineIndex) + 1 < lines->size()) {
    const TextLine& next = (*lines)[static_cast<size_t>(place.lineIndex) + 1];
    // The cursor does not step onto a line cut off by the box's bottom; the text scrolls up
    // beneath it instead.
    if (next.overflow) {
      scrollBy(object, 1);
    } else {
      object->cursorPos.y = next.y;
    }
  } else if (lines != nullptr && lines->back().overflow) {
    scrollBy(object, 1);
  } else {
    return false;
  }
  setDirty(object);
  updateCursor(object);
  return true;
}

void insertCharacter(TextEditable2dRecord* object, char16_t code) {
  if (!hasStyle(object)) return;
  updateCursor(object);
  std::u16string text = textOf(object);
  char16_t stored[2];
  // One or two units: an escaped character takes two, so typing "<" at offset 5 leaves the cursor
  // at 7, and typing a letter leaves it at 6.
  const int32_t length = escapeTypedCharacter(code, stored);
  if (!fits(text.size(), static_cast<size_t>(length))) return;
  size_t at = text.size();
  if (!object->atEndOfText) {
    at = clampedOffset(object->cursorOffset, text);
    // Replace mode takes out the whole source of the character to the right, such as all units of
    // an entity. At the end of a line's text sizeRight is 0 and nothing is replaced.
    if (!object->insertMode) erase(text, static_cast<int32_t>(at), object->sizeRight);
  }
  text.insert(at, stored, static_cast<size_t>(length));
  // Typing at the end of the text leaves the cursor after what it typed.
  object->cursorOffset = static_cast<int32_t>(at) + length;
  storeText(object, text);
  keepCursorVisible(object);
}

// Stores the text as given, so the caller escapes it first, and inserts in replace mode too
// without overwriting.
void insertText(TextEditable2dRecord* object, const std::u16string& inserted) {
  if (!hasStyle(object)) return;
  updateCursor(object);
  std::u16string text = textOf(object);
  std::u16string_view adding(inserted);
  // Keeps the part that still fits: a text 6 units short of the limit takes the first 6. The min
  // keeps the subtraction from wrapping around when the text is already longer than the limit.
  if (!fits(text.size(), adding.size())) adding = adding.substr(0, kEditableTextLimit - std::min(text.size(), kEditableTextLimit));
  const size_t at = object->atEndOfText ? text.size() : clampedOffset(object->cursorOffset, text);
  text.insert(at, adding);
  object->cursorOffset = object->selectionOffset = static_cast<int32_t>(at + adding.size());
  storeText(object, text);
  // The end of a long insertion can lie many lines below the layout, where positionOfOffset finds
  // nothing, so the scrolling has to come before keepCursorVisible.
  scrollToOffset(object, object->cursorOffset);
  keepCursorVisible(object);
}

std::u16string escapeForPasting(const std::u16string& text, bool multiline) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (char16_t unit : text) {
    if (unit == u'\n' && !multiline) continue;
    char16_t stored[2];
    escaped.append(stored, static_cast<size_t>(escapeTypedCharacter(unit, stored)));
  }
  return escaped;
}

void deleteLeft(TextEditable2dRecord* object) {
  // Steps over the character and then erases it to the right. In "a&lt;b" with the cursor at 5,
  // moveLeft goes to 1, sizeRight is 4 and "ab" remains. At the start of the text moveLeft gives
  // false and nothing is erased.
  if (!moveLeft(object)) return;
  updateCursor(object);
  std::u16string text = textOf(object);
  erase(text, object->cursorOffset, object->sizeRight);
  storeText(object, text);
  keepCursorVisible(object);
}

void deleteRight(TextEditable2dRecord* object) {
  if (!hasStyle(object)) return;
  updateCursor(object);
  std::u16string text = textOf(object);
  erase(text, object->cursorOffset, object->sizeRight);
  storeText(object, text);
  keepCursorVisible(object);
}

void deleteSelection(TextEditable2dRecord* object) {
  if (!hasStyle(object)) return;
  // Called before the comparison because it can change both offsets: the cursor's from cursorPos,
  // and a selection's that lies beyond the text.
  updateCursor(object);
  if (object->cursorOffset == object->selectionOffset || object->cursorOffset < 0 || object->selectionOffset < 0) {
    return;
  }
  std::u16string text = textOf(object);
  // The selection may run either way from the cursor. With the cursor at 9 and the selection at 4,
  // units 4 to 8 go and both offsets end at 4.
  const size_t from = clampedOffset(std::min(object->cursorOffset, object->selectionOffset), text);
  const size_t to = clampedOffset(std::max(object->cursorOffset, object->selectionOffset), text);
  text.erase(from, to - from);
  object->cursorOffset = object->selectionOffset = static_cast<int32_t>(from);
  storeText(object, text);
  // The start of the selection may lie above the first line shown, and keepCursorVisible scrolls
  // only down.
  scrollToOffset(object, object->cursorOffset);
  keepCursorVisible(object);
}

void copySelection(TextEditable2dRecord* object) {
  if (!hasStyle(object)) return;
  updateCursor(object);
  if (object->cursorOffset == object->selectionOffset || object->cursorOffset < 0 || object->selectionOffset < 0) {
    return;
  }
  const std::u16string text = textOf(object);
  const size_t from = clampedOffset(std::min(object->cursorOffset, object->selectionOffset), text);
  const size_t to = clampedOffset(std::max(object->cursorOffset, object->selectionOffset), text);
  setClipboardText(text.substr(from, to - from));
}

bool isPrintableCharacter(int32_t code) {
  if (code < 0 || code > 0x10FFFF) return false;
  // Unicode's classes, whatever locale the process runs in.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  // The locale is made once, on the first call, and kept. newlocale gives null where the system
  // lacks it, and the ranges below then decide: the last test refuses the final two codes of each
  // plane, such as 0xFFFE and 0x1FFFF.
  if (unicode != static_cast<locale_t>(nullptr)) return iswprint_l(static_cast<wint_t>(code), unicode) != 0;
  // Without the locale: everything but the controls, surrogates and non-characters.
  return code >= 0x20 && !(code >= 0x7F && code < 0xA0) && !(code >= 0xD800 && code <= 0xDFFF) &&
         (code & 0xFFFE) != 0xFFFE;
}

}  // namespace quarix
