/*
 * Carries out a script's editing commands on a text_editable_2d by way of the routines in
 * text_editing. The selection is the stretch between selectionOffset and cursorOffset, and there
 * is none when they are equal: a select command moves only the cursor, while a cursor command
 * makes the same move and then brings the two together. No command touches a null object. Changes
 * of cursor_pos and selection_pos become offsets here by hit-testing the last layout.
 */
#include "text/text_editable_natives.h"

#include <limits>

#include "objects/system/desktop_natives.h"
#include "support/log.h"
#include "text/text_editing.h"

namespace quarix {
namespace {

// As a coordinate this lies past the glyphs: lineAtY then gives the last line laid out, and
// spanAtX its last span.
constexpr float kFarthest = std::numeric_limits<float>::max();
// Moving down to the end of a text goes at most one line a step.
constexpr int kDownSteps = 1 << 20;

void setDirty(TextEditable2dRecord* object) { object->base.base.base.dirty = true; }
bool hasSelection(const TextEditable2dRecord* object) { return object->selectionOffset != object->cursorOffset; }
void collapseSelection(TextEditable2dRecord* object) { object->selectionOffset = object->cursorOffset; }

// The position is set first because updateCursor derives cursorOffset from it. A selectionOffset
// within the text stays, so the move extends the selection.
void cursorTo(TextEditable2dRecord* object, Vec2 position) {
  object->cursorPos = position;
  setDirty(object);
  updateCursor(object);
}

}  // namespace

void textSetInsertMode(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  object->insertMode = true;
  setDirty(object);
}

void textSetReplaceMode(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  object->insertMode = false;
  setDirty(object);
}

void textDeleteLeft(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  // A selection is deleted in place of the character beside the cursor; deleteSelection brings
  // both offsets together itself.
  if (hasSelection(object)) {
    deleteSelection(object);
    return;
  }
  deleteLeft(object);
  // deleteLeft moves only cursorOffset; without this the old offset would remain as the other end
  // of a selection.
  collapseSelection(object);
}

void textDeleteRight(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  if (hasSelection(object)) {
    deleteSelection(object);
    return;
  }
  deleteRight(object);
  collapseSelection(object);
}

void textSelectLeft(TextEditable2dRecord* object) {
  if (object != nullptr) moveLeft(object);
}

void textSelectRight(TextEditable2dRecord* object) {
  if (object != nullptr) moveRight(object);
}

void textSelectUp(TextEditable2dRecord* object) {
  if (object != nullptr && object->base.multiline) moveUp(object);
}

void textSelectDown(TextEditable2dRecord* object) {
  if (object != nullptr && object->base.multiline) moveDown(object);
}

void textSelectToStartOfLine(TextEditable2dRecord* object) {
  if (object != nullptr) cursorTo(object, {0.0f, object->cursorPos.y});
}

void textSelectToEndOfLine(TextEditable2dRecord* object) {
  // On a line that ends in a line feed the cursor stops before it, as hitTest does not step past
  // one there.
  if (object != nullptr) cursorTo(object, {kFarthest, object->cursorPos.y});
}

void textSelectToStartOfText(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  // Scrolled back before cursorTo lays out, so that the position {0, 0} hits the start of the text
  // and not the first line that was in view.
  object->base.firstVisibleCharacter = 0;
  object->base.firstVisibleLine = 0;
  cursorTo(object, {0.0f, 0.0f});
}

void textSelectToEndOfText(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  // moveDown gives false once there is no line further down, which ends the loop; the farthest
  // position then hits the end of the lines it has scrolled to.
  for (int step = 0; step < kDownSteps && moveDown(object); ++step) {
  }
  cursorTo(object, {kFarthest, kFarthest});
}

void textSelectNone(TextEditable2dRecord* object) {
  if (object != nullptr) collapseSelection(object);
}

// The cursor commands: the selection movement, then no selection.
#define QUARIX_CURSOR_COMMAND(Cursor, Select)       \
  void Cursor(TextEditable2dRecord* object) {       \
    if (object == nullptr) return;                  \
    Select(object);                                 \
    collapseSelection(object);                      \
  }
QUARIX_CURSOR_COMMAND(textCursorLeft, textSelectLeft)
QUARIX_CURSOR_COMMAND(textCursorRight, textSelectRight)
QUARIX_CURSOR_COMMAND(textCursorToStartOfLine, textSelectToStartOfLine)
QUARIX_CURSOR_COMMAND(textCursorToEndOfLine, textSelectToEndOfLine)
QUARIX_CURSOR_COMMAND(textCursorToStartOfText, textSelectToStartOfText)
QUARIX_CURSOR_COMMAND(textCursorToEndOfText, textSelectToEndOfText)
#undef QUARIX_CURSOR_COMMAND

void textCursorUp(TextEditable2dRecord* object) {
  // Tested here as well as in textSelectUp: otherwise a single-line object would lose its
  // selection although the cursor had not moved.
  if (object == nullptr || !object->base.multiline) return;
  textSelectUp(object);
  collapseSelection(object);
}

void textCursorDown(TextEditable2dRecord* object) {
  if (object == nullptr || !object->base.multiline) return;
  textSelectDown(object);
  collapseSelection(object);
}

void textInsertRight(TextEditable2dRecord* object, int32_t code) {
  if (object == nullptr) return;
  // A refused character returns before deleteSelection, so the selection survives it. The upper
  // bound keeps the cast below from cutting a code short: 0x1F600 would become 0xF600.
  const bool allowed = code == '\n' ? object->base.multiline : isPrintableCharacter(code);
  // A character is one UTF-16 unit of the text.
  if (!allowed || code > 0xFFFF) return;
  deleteSelection(object);
  insertCharacter(object, static_cast<char16_t>(code));
  collapseSelection(object);
}

void textCut(TextEditable2dRecord* object) {
  if (object != nullptr) deleteSelection(object);
}

void textCopy(TextEditable2dRecord* object) {
  if (object != nullptr) copySelection(object);
}

void textPaste(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  deleteSelection(object);
  // insertText leaves both offsets after what it inserted, so no collapse follows.
  insertText(object, escapeForPasting(getClipboardText(), object->base.multiline));
}

void textPokeKey(TextEditable2dRecord*, int32_t) { logPrintf(kLogWarning, "text_editable_2d.poke_key() deprecated."); }

void textDoNothing(TextEditable2dRecord*) {}
void textDoNothingWithCode(TextEditable2dRecord*, int32_t) {}

void textOnSetCursorPos(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  // Unlike updateCursor this does not lay out first, and it leaves selectionOffset alone.
  const HitResult hit = hitTest(object, object->cursorPos);
  object->cursorOffset = hit.offset;
  object->atEndOfText = hit.atEndOfText;
  object->sizeLeft = hit.sizeLeft;
  object->sizeRight = hit.sizeRight;
  setDirty(object);
}

void textOnSetSelectionPos(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  object->selectionOffset = hitTest(object, object->selectionPos).offset;
  setDirty(object);
}

void textOnSetDirty(TextEditable2dRecord* object) {
  if (object != nullptr) setDirty(object);
}

}  // namespace quarix
