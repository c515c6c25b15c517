/*
 * Draws an editable text with its selection highlight and a pulsing caret. renderEditable lays the
 * text out and rebuilds the model only when the record is dirty or the focus has changed; the
 * highlight is added first, then the caret if this object has the focus. On each call it also
 * recolours the caret's mesh components, found by their smoothing group. caretBox turns a point
 * into the box the caret fills and reads the lines and spans of the last layout, so the layout has
 * to come before it.
 */
#include "text/text_editable_draw.h"

#include <algorithm>

#include "objects/core/script_host.h"
#include "objects/time/timer.h"
#include "scene3d/model_builder.h"
#include "scene3d/records/mesh_component.h"
#include "support/service_registry.h"
#include "text/text_editing.h"
#include "text/text_layout.h"
#include "text/text_object_layout.h"

namespace quarix {
namespace {

constexpr int32_t kHighlightGroup = 0;
// renderEditable recognises the caret by this group; any other component given the same number
// would pulse along with it.
constexpr int32_t kCaretGroup = 1;
constexpr float kCaretWidth = 3.0f;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Null without a layer host as well as without a focused object, so a text whose layer has no host
// gets no caret.
void* focusOf(const TextEditable2dRecord* object) {
  ScriptLayerHost* layer = layerHostOf(object->base.base.base.header.layer);
  return layer != nullptr ? layer->focusObject() : nullptr;
}

// The time of the object's layer, or 0 when there is no timer service or no host; the caret's
// colour then stays at 0.
uint32_t layerMilliseconds(const TextEditable2dRecord* object) {
  TimerLayers* layers = services().find<TimerLayers>();
  TimerHost* host = layers != nullptr ? layers->hostOf(object->base.base.base.header.layer) : nullptr;
  return host != nullptr ? host->timeMilliseconds() : 0;
}

// A box as wide as the character without its kerning, but at least 3: an advance of 12 with
// kerning 1 gives 11, and an advance of 2 without kerning gives 3.
CaretBox sizedBy(const TextLine& line, const TextGlyph& record, Vec2 position) {
  return {position, {std::max(kCaretWidth, record.advance - record.kerning), line.height}};
}

// Flat colour from here on: no texture, white vertices under the material's colour.
void flat(ModelBuilder& builder, int32_t group, uint32_t colour) {
  builder.snap = 1;
  builder.setSmoothingGroup(group);
  builder.currentMaterial.diffuse = colour;
  builder.currentMaterial.texture[0].texture = nullptr;
  builder.currentVertex.diffuse = kWhite;
  // The material was edited in place, so the builder has to be told that it differs.
  builder.materialChanged = true;
}

// Left edge first whichever way the selection runs: the faces stay front
// faces.
void quad(ModelBuilder& builder, float from, float to, float y, float height) {
  const float x0 = std::min(from, to), x1 = std::max(from, to);
  builder.vertex({x0, y, 0.0f}, {0.0f, 0.0f});
  builder.vertex({x0, y + height, 0.0f}, {0.0f, 0.0f});
  builder.vertex({x1, y + height, 0.0f}, {0.0f, 0.0f});
  builder.vertex({x1, y, 0.0f}, {0.0f, 0.0f});
}

void addSelection(ModelBuilder& builder, const TextEditable2dRecord* object) {
  const LayoutResult* layout = object->base.lines;
  if (layout == nullptr || layout->lines.empty()) return;
  int32_t end = 0;
  if (!visibleEnd(object, &end)) return;
  const int32_t first = layout->lines.front().firstChar;
  // Either end may lie outside the text shown. With characters 10 to 50 shown, a selection from 5
  // to 20 is highlighted from 10 to 20.
  const int32_t selection = std::clamp(object->selectionOffset, first, end);
  const int32_t cursor = std::clamp(object->cursorOffset, first, end);
  TextPlace from = placeOfOffset(object, selection);
  TextPlace to = placeOfOffset(object, cursor);
  if (from.span == nullptr || to.span == nullptr || from.record < 0 || to.record < 0) return;
  flat(builder, kHighlightGroup, kSelectionColour);
  builder.beginQuads();
  // Within one span a single quad is enough; it has no width when both offsets are the same.
  if (from.span == to.span) {
    const Vec2 a = positionOfRecord(from), b = positionOfRecord(to);
    quad(builder, a.x, b.x, a.y, from.span->height);
  } else {
    // Puts the earlier span first, whichever end the cursor is at. From span 2 to span 5 the quads
    // are the rest of 2, the whole of 3 and 4, and the part of 5 before the end.
    if (to.span->spanIndex < from.span->spanIndex) std::swap(from, to);
    const Vec2 start = positionOfRecord(from);
    quad(builder, start.x, from.line->x + from.span->x + from.span->width, start.y, from.span->height);
    for (int32_t index = from.span->spanIndex + 1; index < to.span->spanIndex; ++index) {
      const TextSpan& span = *layout->spans[static_cast<size_t>(index)];
      const TextLine& line = layout->lines[static_cast<size_t>(span.lineIndex)];
      quad(builder, line.x + span.x, line.x + span.x + span.width, line.y + span.y, span.height);
    }
    const Vec2 stop = positionOfRecord(to);
    quad(builder, to.line->x + to.span->x, stop.x, stop.y, to.span->height);
  }
  builder.snap = 0;
}

void addCaret(ModelBuilder& builder, const TextEditable2dRecord* object, uint32_t colour) {
  Vec2 point = object->cursorPos;
  int32_t end = 0;
  if (visibleEnd(object, &end) && object->cursorOffset > end) {
    // After the last line shown: at its end.
    const TextLines& lines = object->base.lines->lines;
    // Searches from the back for the last line not marked as overflow. If there is none, the point
    // stays the cursor position.
    for (size_t i = lines.size(); i-- > 0;) {
      if (lines[i].overflow) continue;
      point = {lines[i].x + lines[i].width, lines[i].y};
      break;
    }
  }
  std::optional<CaretBox> box = caretBox(object, point);
  if (!box) return;
  // Insert mode shows a thin bar; otherwise the caret keeps the width of the character it covers.
  if (object->insertMode) box->size.x = kCaretWidth;
  flat(builder, kCaretGroup, colour);
  builder.closePrimitive();
  builder.mode = kBuildQuads;
  quad(builder, box->position.x, box->position.x + box->size.x, box->position.y, box->size.y);
  builder.snap = 0;
}

}  // namespace

uint32_t caretColour(uint32_t milliseconds) {
  const uint32_t t = milliseconds % 1000;
  // A triangle wave of one second: it climbs from 0 to 249 in the first half, is 250 at 500 ms and
  // falls to 1 at 999 ms.
  const uint32_t level = t < 500 ? t / 2 : 500 - t / 2;
  // Repeats the level in all four bytes, so alpha pulses with the colour: 250 gives 0xFAFAFAFA.
  // The level stays below 256, so no byte carries into the next.
  return level * 0x01010101u;
}

// Finds the line by y and the span by x, then takes the first glyph whose middle is not left of
// the point. For a glyph starting at 10 with advance 10, a point at 14 selects it and one at 16
// moves on to the next. There is no box without a style or on an overflow line.
std::optional<CaretBox> caretBox(const TextEditable2dRecord* object, const Vec2& point) {
  if (object == nullptr || object->base.style == nullptr) return std::nullopt;
  const TextPlace place = lineAtY(object, point.y);
  const TextSpan* span = place.line != nullptr ? spanAtX(*place.line, point.x) : nullptr;
  // No glyph to stand on, as in an empty text: a thin caret at the origin, as high as the style's
  // font size.
  if (span == nullptr || span->glyphs.empty()) return CaretBox{{0.0f, 0.0f}, {kCaretWidth, object->base.style->fontSize}};
  const TextLine& line = *place.line;
  if (line.overflow) return std::nullopt;
  const TextGlyph& first = span->glyphs.front();
  // The first glyph uses the left edge and top of the span, where the later ones use their own
  // position.
  if (line.x + first.x + 0.5f * first.advance >= point.x) {
    return sizedBy(line, first, {line.x + span->x, span->y + line.y});
  }
  for (size_t i = 1; i < span->glyphs.size(); ++i) {
    const TextGlyph& record = span->glyphs[i];
    if (point.x <= line.x + record.x + 0.5f * record.advance) {
      return sizedBy(line, record, {line.x + record.x, record.y + line.y});
    }
  }
  const LayoutResult& layout = *object->base.lines;
  const size_t next = static_cast<size_t>(span->spanIndex) + 1;
  // The point is past the middle of the last glyph. If the line goes on in another span, the caret
  // covers that span's first character; after a newline, or with no such span, it stands thin at
  // this span's right edge.
  if (span->glyphs.back().code != u'\n' && next < layout.spans.size() &&
      layout.spans[next]->lineIndex == span->lineIndex && !layout.spans[next]->glyphs.empty()) {
    const TextGlyph& record = layout.spans[next]->glyphs.front();
    return sizedBy(line, record, {line.x + record.x, record.y + line.y});
  }
  return CaretBox{{line.x + span->x + span->width, span->y + line.y}, {kCaretWidth, line.height}};
}

// The record must be the start of a TextEditable2dRecord, as the cast takes it for one. The result
// is 0 in every case, a null record included.
int32_t renderEditable(VisobjRecord* record) {
  auto* object = reinterpret_cast<TextEditable2dRecord*>(record);
  if (object == nullptr) return 0;
  const uint32_t colour = caretColour(layerMilliseconds(object));
  void* focus = focusOf(object);
  // The caret is in the model only while this object has the focus, so a change of focus calls for
  // a rebuild even if the text is the same.
  if (focus != object->lastFocus) record->dirty = true;
  if (record->dirty) {
    // Layout and alignment run before the highlight and the caret, which take their places from
    // the lines.
    layoutTextObject(&object->base);
    alignTextObject(&object->base);
    ModelBuilder& builder = *rebuildTextModel(&object->base);
    addSelection(builder, object);
    object->lastFocus = focus;
    if (focus == object) addCaret(builder, object, colour);
    showTextModel(&object->base);
  }
  // The caret pulses without a rebuild.
  for (int32_t i = 0; i < record->meshComponentCount; ++i) {
    MeshComponent* component = record->meshComponents[i];
    if (component != nullptr && component->material.smoothingGroup == kCaretGroup) {
      component->material.diffuse = colour;
    }
  }
  return 0;
}

}  // namespace quarix
