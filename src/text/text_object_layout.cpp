/*
 * Carries a text object's settings through layout, alignment and mesh building, and writes the
 * measurements back onto the object. A relayout raises the dirty flag, fills the LayoutResult the
 * object owns and aligns its lines; a rebuild turns those lines into a new model, and showing that
 * model commits it, attaches its components and clears the flag. Showing needs a model built
 * beforehand.
 */
#include "text/text_object_layout.h"

#include <algorithm>
#include <string>

#include "objects/core/script_host.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "support/text_encoding.h"
#include "text/glyph_geometry.h"
#include "text/text_host.h"
#include "text/text_layout.h"
#include "text/text_log.h"

namespace quarix {
namespace {

// Tags name style objects of the text object's layer.
class ObjectStyles final : public StyleFinder {
public:
  explicit ObjectStyles(const void* object) : object_(object) {}
  const StyleRecord* findStyle(std::u16string_view name) override {
    TextHost* host = textHost();
    // Without a host a tag counts as not found: the walk warns and keeps the style in effect.
    return host != nullptr ? host->findStyle(object_, wideStringToUtf8(name)) : nullptr;
  }

private:
  const void* object_;
};

// What is shown: the text, or the placeholder while the text is empty (and
// nothing then while the object has the focus: the user is about to type).
std::u16string workingText(const TextStatic2dRecord& object, bool* placeholder) {
  std::u16string working;
  *placeholder = isEmptyString(object.text);
  if (*placeholder) {
    if (isFocusObject(&object)) return working;
    working.assign(stringView(object.emptyText));
  } else {
    working.assign(stringView(object.text));
  }
  if (working.size() > kTextLayoutLimit) {
    logOnce(kLogWarning, "a text of %zu units is longer than %zu: only its first %zu are laid out.", working.size(),
            kTextLayoutLimit, kTextLayoutLimit);
    working.resize(kTextLayoutLimit);
  }
  // Added after the cut, so a text at the limit still ends in a line feed and the result holds at
  // most 1048577 units.
  working += u'\n';
  return working;
}

}  // namespace

TextHost* textHost() { return services().find<TextHost>(); }

bool isFocusObject(const void* object) {
  const auto* header = static_cast<const ObjectHeaderLayout*>(object);
  if (header == nullptr) return false;
  ScriptLayerHost* layer = layerHostOf(header->layer);
  return layer != nullptr && layer->focusObject() == object;
}

void layoutTextObject(TextStatic2dRecord* object) {
  if (object == nullptr) return;
  // Made once and refilled by later layouts, so the pointer to its span index stays good until
  // release.
  if (object->lines == nullptr) {
    object->lines = new LayoutResult();
    object->spans = &object->lines->spans;
  }
  bool placeholder = false;
  // The request only views this string, so it has to outlive the layout call.
  const std::u16string working = workingText(*object, &placeholder);
  LayoutRequest request;
  request.text = working;
  request.baseStyle = placeholder && object->emptyStyle != nullptr ? object->emptyStyle : object->style;
  request.width = object->base.size.x;
  request.height = object->base.size.y;
  request.firstVisibleLine = object->firstVisibleLine;
  request.firstVisibleCharacter = object->firstVisibleCharacter;
  request.multiline = object->multiline;
  request.wordWrap = object->wordWrap;
  request.formattingMarks = object->formattingMarks;
  // A placeholder stays readable in a password field; only real text is masked.
  request.mask = !placeholder && object->hidePassword;
  request.ellipsis = object->ellipsis;
  ObjectStyles styles(object);
  LayoutResult& result = *object->lines;
  layoutText(request, cachedGlyphs(), styles, result);
  object->lineCount = result.lineCount;
  object->lastVisibleLine = result.lastVisibleLine;
  object->lastVisibleCharacter = result.lastVisibleCharacter;
  object->base.native = {result.nativeWidth, result.nativeHeight};
}

// Run once after each layout: aligning appends to the span index, which the layout empties, so a
// second pass would list every span twice.
void alignTextObject(TextStatic2dRecord* object) {
  if (object == nullptr || object->lines == nullptr) return;
  alignTextLines(object->base.size.x, *object->lines);
  // Copied again because alignment can widen it: a 100 wide line centred in a 200 wide box starts
  // at 50 and ends at 150.
  object->base.native.x = object->lines->nativeWidth;
}

void relayoutTextObject(TextStatic2dRecord* object) {
  if (object == nullptr) return;
  object->base.base.dirty = true;
  layoutTextObject(object);
  alignTextObject(object);
}

ModelBuilder* rebuildTextModel(TextStatic2dRecord* object) {
  delete object->model;
  // An object never laid out still gets a model, built from no lines.
  static const TextLines kNoLines;
  object->model = buildGlyphGeometry(object->lines != nullptr ? object->lines->lines : kNoLines, object->multiline);
  return object->model;
}

void showTextModel(TextStatic2dRecord* object) {
  object->model->commit();
  // A changed text gets a new model, so these arrays never change: the
  // renderer need not compare them with what it uploaded at every draw.
  for (MeshComponent* component : object->model->components) component->staticBuffers = true;
  visobjUseModelComponents(&object->base.base, object->model);
  object->base.base.dirty = false;
}

void releaseTextLayout(TextStatic2dRecord* object) {
  if (object == nullptr) return;
  // The components are the model's: the object lets go of them first.
  visobjReleaseMeshComponents(&object->base.base);
  delete object->model;
  object->model = nullptr;
  delete object->lines;
  object->lines = nullptr;
  // The index was a member of the result just deleted.
  object->spans = nullptr;
}

}  // namespace quarix
