#pragma once
// A text object's layout: what its members ask of the layout engine (the
// text or its placeholder, the style, the box and the switches) and what
// the engine's answers set (LINES and SPANS, line_count, last_visible_line,
// last_visible_character, the native size), and the glyph model it draws.

#include "text/text_records.h"

namespace quarix {

// Lays the object out anew (LINES made on first use).
void layoutTextObject(TextStatic2dRecord* object);
// Aligns the lines of the last layout; may widen the native width.
void alignTextObject(TextStatic2dRecord* object);
// Both, after setting the object dirty: what assigning a layout member does.
void relayoutTextObject(TextStatic2dRecord* object);
// Replaces MODEL with the glyphs of the last layout (not committed) and
// returns it.
ModelBuilder* rebuildTextModel(TextStatic2dRecord* object);
// Points the object's components at MODEL's, committed, and clears dirty.
void showTextModel(TextStatic2dRecord* object);
// Frees LINES, SPANS and MODEL.
void releaseTextLayout(TextStatic2dRecord* object);

// Whether the object is its layer's focus object.
bool isFocusObject(const void* object);

}  // namespace quarix
