/*
 * Gives a text object its starting state and lays it out on two occasions: at once when a layout
 * member is assigned, and again when a dirty object is drawn. Of the two, the draw alone goes on
 * to rebuild the glyph model and hand it to the object's components.
 */
#include "text/text_static_natives.h"

#include "scene/visobj_natives.h"
#include "support/log.h"
#include "text/text_object_layout.h"

namespace quarix {

void initTextStatic(TextStatic2dRecord* object) {
  if (object == nullptr) return;
  initVisobj2d(&object->base);
  object->text = nullptr;
  object->emptyText = nullptr;
  object->style = nullptr;
  object->emptyStyle = nullptr;
  object->flowTarget = nullptr;
  object->firstVisibleLine = 0;
  object->lastVisibleLine = 0;
  object->lineCount = 0;
  object->firstVisibleCharacter = 0;
  object->lastVisibleCharacter = 0;
  object->multiline = true;
  object->wordWrap = true;
  object->formattingMarks = false;
  object->hidePassword = false;
  object->ellipsis = false;
  object->lines = nullptr;
  object->spans = nullptr;
  object->model = nullptr;
  object->base.base.renderCallback = renderTextStatic;
}

void destroyTextStatic(TextStatic2dRecord* object) { releaseTextLayout(object); }

void textStaticRelayout(TextStatic2dRecord* object) { relayoutTextObject(object); }

void textStaticSet(TextStatic2dRecord* object, const ScriptString* text) {
  logPrintf(kLogWarning, "text_static_2d.set() deprecated, assign to the .text property instead.");
  if (object == nullptr) return;
  // A store made here runs no on-set native, so the relayout has to be called by hand.
  object->text = copyScriptString(text);
  relayoutTextObject(object);
}

int32_t renderTextStatic(VisobjRecord* record) {
  auto* object = reinterpret_cast<TextStatic2dRecord*>(record);
  if (object == nullptr || !record->dirty) return 0;
  // Each step uses the result of the one before. showTextModel comes last because it clears dirty,
  // which ends the work until the next change.
  layoutTextObject(object);
  alignTextObject(object);
  rebuildTextModel(object);
  showTextModel(object);
  return 0;
}

}  // namespace quarix
