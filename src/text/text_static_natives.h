#pragma once
// text_static_2d: a block of styled text laid out in the object's box. Any
// assignment of a layout member lays it out at once (so line_count and the
// native size answer straight after); a draw of a dirty object rebuilds its
// glyph quads.

#include "text/text_records.h"

namespace quarix {

// "C1": the visobj_2d part, no text, no style, multi-line and word-wrapped.
void initTextStatic(TextStatic2dRecord* object);
// "D1": the lines, the span index and the model.
void destroyTextStatic(TextStatic2dRecord* object);
// The on-set native of every layout member.
void textStaticRelayout(TextStatic2dRecord* object);
// "set": the old way to assign text (logged as deprecated).
void textStaticSet(TextStatic2dRecord* object, const ScriptString* text);
// RENDER_CALLBACK: a dirty object is laid out and its model rebuilt; 0.
int32_t renderTextStatic(VisobjRecord* object);

}  // namespace quarix
