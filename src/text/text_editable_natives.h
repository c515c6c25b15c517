#pragma once
// The natives of text_editable_2d: the modes, the cursor and selection
// commands, editing, the clipboard, and the members' change routines.
// Scripts call them from their key handlers.

#include <cstdint>

#include "text/text_records.h"

namespace quarix {

void textSetInsertMode(TextEditable2dRecord* object);
void textSetReplaceMode(TextEditable2dRecord* object);
void textDeleteLeft(TextEditable2dRecord* object);
void textDeleteRight(TextEditable2dRecord* object);
void textSelectLeft(TextEditable2dRecord* object);
void textSelectRight(TextEditable2dRecord* object);
void textSelectUp(TextEditable2dRecord* object);
void textSelectDown(TextEditable2dRecord* object);
void textSelectToStartOfLine(TextEditable2dRecord* object);
void textSelectToEndOfLine(TextEditable2dRecord* object);
void textSelectToStartOfText(TextEditable2dRecord* object);
void textSelectToEndOfText(TextEditable2dRecord* object);
void textSelectNone(TextEditable2dRecord* object);
void textCursorLeft(TextEditable2dRecord* object);
void textCursorRight(TextEditable2dRecord* object);
void textCursorUp(TextEditable2dRecord* object);
void textCursorDown(TextEditable2dRecord* object);
void textCursorToStartOfLine(TextEditable2dRecord* object);
void textCursorToEndOfLine(TextEditable2dRecord* object);
void textCursorToStartOfText(TextEditable2dRecord* object);
void textCursorToEndOfText(TextEditable2dRecord* object);
void textInsertRight(TextEditable2dRecord* object, int32_t code);
void textCut(TextEditable2dRecord* object);
void textCopy(TextEditable2dRecord* object);
void textPaste(TextEditable2dRecord* object);
void textPokeKey(TextEditable2dRecord* object, int32_t code);
// The commands that are declared and do nothing.
void textDoNothing(TextEditable2dRecord* object);
void textDoNothingWithCode(TextEditable2dRecord* object, int32_t code);

// Change routines: cursor_pos and selection_pos hit the last layout;
// insert_mode redraws.
void textOnSetCursorPos(TextEditable2dRecord* object);
void textOnSetSelectionPos(TextEditable2dRecord* object);
void textOnSetDirty(TextEditable2dRecord* object);

}  // namespace quarix
