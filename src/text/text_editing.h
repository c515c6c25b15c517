#pragma once
// The editing of a text_editable_2d: finding lines, spans and records by
// position and by offset in the last layout, the cursor (cursor_pos is its
// primary state; every command derives cursor_offset from it first),
// scrolling, moving by characters and lines, and changing the text. The
// text is markup source: typed "<", ">" and backslashes are stored escaped,
// and the cursor steps over whole escapes and entities.

#include <cstdint>
#include <string>

#include "objects/values/value_types.h"
#include "text/text_lines.h"
#include "text/text_records.h"

namespace quarix {

// Where a place of the layout is: a line, a span in it, a record in that.
struct TextPlace {
  const TextLine* line = nullptr;
  int32_t lineIndex = -1;
  const TextSpan* span = nullptr;
  int32_t record = -1;  // index into span->glyphs; may be past the last
};

// ---- locating, in the last layout (none when the text is empty) ----

// The last line whose top is at or above y.
TextPlace lineAtY(const TextEditable2dRecord* object, float y);
// Within the line: the first span (but the last) reaching x, else the last.
const TextSpan* spanAtX(const TextLine& line, float x);
// The line and span holding an offset; the record index of the offset.
TextPlace placeOfOffset(const TextEditable2dRecord* object, int32_t offset);
// Where a record (or the end of its span) is.
Vec2 positionOfRecord(const TextPlace& place);
// Where the cursor at an offset stands; false (and `position` untouched)
// when no record starts there.
bool positionOfOffset(const TextEditable2dRecord* object, int32_t offset, Vec2* position);
// The offset just after the last line that does not pass the box's bottom;
// false when every line does.
bool visibleEnd(const TextEditable2dRecord* object, int32_t* end);

// ---- the cursor ----

struct HitResult {
  int32_t offset = 0;
  bool atEndOfText = true;
  int32_t sizeLeft = 0;
  int32_t sizeRight = 0;
};
// The offset under a position, and the source lengths either side of it.
HitResult hitTest(const TextEditable2dRecord* object, const Vec2& position);

// Lays the text out when it is dirty.
void layOutIfDirty(TextEditable2dRecord* object);
// cursor_offset, AT_END_OF_TEXT, SIZE_LEFT and SIZE_RIGHT from cursor_pos;
// a selection beyond the text's end is dropped.
void updateCursor(TextEditable2dRecord* object);
// Scrolls down until the cursor's line is not cut off by the box's bottom.
void keepCursorVisible(TextEditable2dRecord* object);
// Scrolls until the offset lies in the lines shown.
void scrollToOffset(TextEditable2dRecord* object, int32_t offset);

// ---- moving (false without a style, or when there is nowhere to go) ----

bool moveLeft(TextEditable2dRecord* object);
bool moveRight(TextEditable2dRecord* object);
bool moveUp(TextEditable2dRecord* object);
bool moveDown(TextEditable2dRecord* object);

// ---- editing ----

// Typed text is never longer than this (logged once).
inline constexpr size_t kEditableTextLimit = 1u << 20;

void insertCharacter(TextEditable2dRecord* object, char16_t code);
void insertText(TextEditable2dRecord* object, const std::u16string& text);
// What pasting stores of clipboard text: markup characters escaped, line
// feeds dropped from a single-line object.
std::u16string escapeForPasting(const std::u16string& text, bool multiline);
void deleteLeft(TextEditable2dRecord* object);
// The characters right of the cursor.
void deleteRight(TextEditable2dRecord* object);
void deleteSelection(TextEditable2dRecord* object);
// The selected source (markup and escapes as stored) onto the clipboard.
void copySelection(TextEditable2dRecord* object);

// Whether a typed character may go into the text: printable in Unicode.
bool isPrintableCharacter(int32_t code);

}  // namespace quarix
