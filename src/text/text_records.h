#pragma once
// The records of the text classes: text_static_2d, a visobj_2d whose size
// is the layout box, and text_editable_2d, which adds a cursor, a selection
// and the settings of the input panel. Member order is the script classes':
// the compiled layout follows it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/values/value_types.h"
#include "scene/visobj_records.h"
#include "script/script_string.h"
#include "text/style_record.h"

namespace quarix {

class ModelBuilder;
struct LayoutResult;
struct TextSpan;

struct TextStatic2dRecord {
  Visobj2dRecord base;
  ScriptString* text;            // "text": the markup source
  ScriptString* emptyText;       // "empty_text": shown while text is empty
  StyleRecord* style;            // "style"
  StyleRecord* emptyStyle;       // "empty_style": the placeholder's, else style
  TextStatic2dRecord* flowTarget;  // "flow_target": kept, not read
  int32_t firstVisibleLine;      // "first_visible_line"
  int32_t lastVisibleLine;       // "last_visible_line": set by the layout
  int32_t lineCount;             // "line_count": set by the layout
  int32_t firstVisibleCharacter; // "first_visible_character"
  int32_t lastVisibleCharacter;  // "last_visible_character": set by the layout
  bool multiline;                // "multiline"
  bool wordWrap;                 // "word_wrap"
  bool formattingMarks;          // "formatting_marks"
  bool hidePassword;             // "hide_password"
  bool ellipsis;                 // "ellipsis"
  LayoutResult* lines;           // "LINES": owned; the lines and the span index
  std::vector<TextSpan*>* spans; // "SPANS": the index inside LINES
  ModelBuilder* model;           // "MODEL": owned; the components drawn
};
static_assert(offsetof(TextStatic2dRecord, text) == 424);
static_assert(offsetof(TextStatic2dRecord, firstVisibleLine) == 464);
static_assert(offsetof(TextStatic2dRecord, multiline) == 484);
static_assert(offsetof(TextStatic2dRecord, lines) == 496);
static_assert(sizeof(TextStatic2dRecord) == 520);

struct TextEditable2dRecord {
  TextStatic2dRecord base;
  void* lastFocus;          // "LAST_FOCUS": the layer's focus object at the last rebuild
  int32_t cursorOffset;     // "cursor_offset": a position in the text
  int32_t selectionOffset;  // "selection_offset": the other end of the selection
  Vec2 cursorPos;           // "cursor_pos": where the cursor is, in local units
  Vec2 selectionPos;        // "selection_pos"
  bool insertMode;          // "insert_mode"
  bool tipVisible;          // "tip_visible"
  int32_t tipDefaultMode;   // "tip_default_mode"
  Vec2 tipSize;             // "tip_size"
  Vec2 tipPosition;         // "tip_position"
  void* hostWindow;         // "_hwndTip": owned
  void* panel;              // "_pTip": none on this system
  int32_t sizeLeft;         // "SIZE_LEFT": source units of the character left of the cursor
  int32_t sizeRight;        // "SIZE_RIGHT": and right of it
  bool atEndOfText;         // "AT_END_OF_TEXT": the cursor hits no laid-out text
};
static_assert(offsetof(TextEditable2dRecord, lastFocus) == 520);
static_assert(offsetof(TextEditable2dRecord, cursorPos) == 536);
static_assert(offsetof(TextEditable2dRecord, insertMode) == 552);
static_assert(offsetof(TextEditable2dRecord, tipDefaultMode) == 556);
static_assert(offsetof(TextEditable2dRecord, hostWindow) == 576);
static_assert(offsetof(TextEditable2dRecord, sizeLeft) == 592);
static_assert(sizeof(TextEditable2dRecord) == 608);

}  // namespace quarix
