#pragma once
// The drawing of laid-out text: one textured quad per visible glyph record,
// coloured by its span's style, through a ModelBuilder (a batch per atlas
// page), and the spans' outlines when SYSTEM's show_bounding_rectangle is on.

#include "scene3d/model_builder.h"
#include "text/text_lines.h"

namespace quarix {

// The lines drawn: all but an overflowing last one; only the first when the
// text is not multi-line.
size_t drawnLineCount(const TextLines& lines, bool multiline);

// A new builder, the caller's, not yet committed.
ModelBuilder* buildGlyphGeometry(const TextLines& lines, bool multiline);

}  // namespace quarix
