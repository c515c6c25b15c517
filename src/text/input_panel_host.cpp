#include "text/input_panel_host.h"

#include "support/log.h"
#include "support/service_registry.h"
#include "text/text_editable_draw.h"
#include "text/text_host.h"
#include "text/text_object_layout.h"
#include "text/text_static_natives.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

// What asking for the panel's class answers where it is not installed.
constexpr uint32_t kClassNotRegistered = 0x80040154;

void setDirty(TextEditable2dRecord* object) { object->base.base.base.dirty = true; }

WindowManager* windowManager() { return services().find<WindowManager>(); }

int32_t hostOf(const TextEditable2dRecord* object) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(object->hostWindow));
}

// The window keeps the object's address hidden from the collector: the
// host window must not keep a field alive that nothing else holds (its
// destructor is what closes the host window).
uintptr_t hiddenAddress(const TextEditable2dRecord* object) { return ~reinterpret_cast<uintptr_t>(object); }

// A character an input method gave in the field's host window: a key press
// of the field's layer.
void hostCharacter(uintptr_t owner, int32_t character, int32_t modifiers) {
  const auto* object = reinterpret_cast<const TextEditable2dRecord*>(~owner);
  if (TextHost* host = textHost()) host->postKeyPress(object, character, modifiers);
}

// The host window is made when it is first needed: the field may be made
// before the engine's window is.
int32_t ensureHostWindow(TextEditable2dRecord* object) {
  if (hostOf(object) != 0) return hostOf(object);
  WindowManager* manager = windowManager();
  if (manager == nullptr) return 0;
  const int32_t host = manager->createInputHost(&hostCharacter, hiddenAddress(object));
  object->hostWindow = reinterpret_cast<void*>(static_cast<intptr_t>(host));
  return host;
}

}  // namespace

void createInputPanelHost(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  initTextStatic(&object->base);
  object->lastFocus = nullptr;
  object->cursorOffset = 0;
  object->selectionOffset = 0;
  object->cursorPos = {0.0f, 0.0f};
  object->selectionPos = {0.0f, 0.0f};
  object->insertMode = true;
  object->tipVisible = false;
  object->tipDefaultMode = 0;
  object->tipSize = {0.0f, 0.0f};
  object->tipPosition = {0.0f, 0.0f};
  object->hostWindow = nullptr;
  object->panel = nullptr;
  object->sizeLeft = 0;
  object->sizeRight = 0;
  object->atEndOfText = false;
  logHresult(kLogWarning, "CoCreateInstance", kClassNotRegistered);
  // Without the panel the field still edits through its layer's keys, so it
  // draws its caret and selection all the same.
  object->base.base.base.renderCallback = renderEditable;
}

void destroyTextEditable(TextEditable2dRecord* object) {
  if (object == nullptr) return;
  if (hostOf(object) != 0) {
    if (WindowManager* manager = windowManager()) manager->destroyInputHost(hostOf(object));
    object->hostWindow = nullptr;
  }
  destroyTextStatic(&object->base);
}

void inputHostPosition(const TextEditable2dRecord* object, int32_t* x, int32_t* y) {
  *x = static_cast<int32_t>(object->tipPosition.x);
  *y = static_cast<int32_t>(object->tipPosition.y);
  if (*x != 0 || *y != 0) return;
  const Visobj2dRecord& box = object->base.base;
  *x = static_cast<int32_t>(box.position.x);
  *y = static_cast<int32_t>(box.position.y + box.size.y);
}

void textSetFocus(TextEditable2dRecord* object) {
  logPrintf(kLogVerbose, "text_set_focus");
  if (object == nullptr) return;
  setDirty(object);
  if (const int32_t host = ensureHostWindow(object)) {
    int32_t x = 0, y = 0;
    inputHostPosition(object, &x, &y);
    WindowManager* manager = windowManager();
    manager->moveInputHost(host, x, y);
    manager->focusInputHost(host);
  }
  applyTipVisible(object);
}

void textClearFocus(TextEditable2dRecord* object) {
  logPrintf(kLogVerbose, "text_clear_focus");
  if (object == nullptr) return;
  setDirty(object);
  // The window's own input context takes the keys again.
  if (hostOf(object) != 0) {
    if (WindowManager* manager = windowManager()) manager->blurInputHost(hostOf(object));
  }
}

// There is never a panel to apply them to.
int32_t applyTipVisible(TextEditable2dRecord*) { return -1; }
int32_t applyTipDefaultMode(TextEditable2dRecord*) { return -1; }
int32_t applyTipPosition(TextEditable2dRecord*) { return -1; }

void textOnSetTipVisible(TextEditable2dRecord* object) { applyTipVisible(object); }
void textOnSetTipDefaultMode(TextEditable2dRecord* object) { applyTipDefaultMode(object); }
void textOnSetTipPosition(TextEditable2dRecord* object) { applyTipPosition(object); }

}  // namespace quarix
