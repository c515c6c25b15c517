#pragma once
// The drawing of a text_editable_2d: its glyphs, the selection highlight
// and, while it is its layer's focus object, a caret that pulses once a
// second without a rebuild.

#include <cstdint>
#include <optional>

#include "objects/values/value_types.h"
#include "text/text_records.h"

namespace quarix {

// The selection's colour, 0xRRGGBBAA.
inline constexpr uint32_t kSelectionColour = 0xFF820078;

struct CaretBox {
  Vec2 position;
  Vec2 size;
};

// The caret's level for a layer time: up from 0 to 249 and down again each
// second, in all four bytes.
uint32_t caretColour(uint32_t milliseconds);
// Where the caret goes for a point of the text; none on a line cut off by
// the box's bottom (or without a style).
std::optional<CaretBox> caretBox(const TextEditable2dRecord* object, const Vec2& point);

// RENDER_CALLBACK of text_editable_2d; 0.
int32_t renderEditable(VisobjRecord* object);

}  // namespace quarix
