/*
 * Serves the requests that SYSTEM makes of its surroundings by passing them to the window, the
 * layers and the fonts. installLayerSystemEnvironment puts one object in the service registry, and
 * calls then reach it through the SystemEnvironment interface. That object holds no state: it
 * looks up the WINDOW record, the window manager or the running layer anew on each call. Setters
 * for window members write the record first and then run WINDOW's change routine, while other
 * requests go straight to their target.
 */
#include "host/layer_system_environment.h"

#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "host/root_layers.h"
#include "objects/system/system_record.h"
#include "support/locks.h"
#include "support/service_registry.h"
#include "text/system_fonts.h"
#include "window/script/window_record.h"
#include "window/touch/touch_manager.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

// Null while the context holds no WINDOW record; the member setters below then drop the request.
WindowRecord* windowRecord() { return static_cast<WindowRecord*>(quarixContext().windowRecord); }

// SYSTEM's deprecated window members land in WINDOW: the member is set,
// then WINDOW's own change routine acts on the window.
class LayerSystemEnvironment : public SystemEnvironment {
public:
  void windowSetPosition(float x, float y) override {
    if (WindowRecord* window = windowRecord()) {
      // The change routine receives just the record, so the new value has to be in it before the
      // call.
      window->position = {x, y};
      windowOnSetPosition(window);
    }
  }
  void windowSetSize(float width, float height) override {
    if (WindowRecord* window = windowRecord()) {
      window->size = {width, height};
      windowOnSetSize(window);
    }
  }
  void windowSetScale(float width, float height) override {
    // Unlike its neighbours, this setter runs no change routine: the scale is stored and nothing
    // more happens here.
    if (WindowRecord* window = windowRecord()) window->scale = {width, height};
  }
  void windowSetColor(uint32_t color) override {
    if (WindowRecord* window = windowRecord()) {
      window->color = color;
      windowOnSetColor(window);
    }
  }
  void windowSetTitle(ScriptString* title) override {
    if (WindowRecord* window = windowRecord()) {
      window->title = title;
      windowOnSetTitle(window);
    }
  }
  void windowSetDecorations(int32_t decorations) override {
    if (WindowRecord* window = windowRecord()) {
      window->decorations = decorations;
      windowOnSetDecorations(window);
    }
  }
  // The leading :: is needed in this group: inside the class the plain name finds the member,
  // which hides WINDOW's function of the same name.
  void windowRestore() override { ::quarix::windowRestore(windowRecord()); }
  void windowMinimize() override { ::quarix::windowMinimize(windowRecord()); }
  void windowMaximize() override { ::quarix::windowMaximize(windowRecord()); }
  void windowToFront() override { ::quarix::windowToFront(windowRecord()); }
  void windowToBack() override { ::quarix::windowToBack(windowRecord()); }
  void windowToFrontmost() override { ::quarix::windowToFrontmost(windowRecord()); }
  void windowMove(int32_t x, int32_t y, int32_t width, int32_t height) override {
    ::quarix::windowMove(windowRecord(), x, y, width, height);
  }
  void windowGlassMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    ::quarix::windowGlassMargins(windowRecord(), left, right, top, bottom);
  }

  void setCursor(int32_t cursor) override {
    if (WindowManager* manager = actingWindowManager()) manager->setCursor(cursor);
  }
  void setAutoPlayAllowed(bool allowed) override {
    if (WindowManager* manager = actingWindowManager()) manager->setAutoPlayAllowed(allowed);
  }
  // The window's touch-mode operations forward to the touch manager.
  void setTouchMode(int32_t mode) override {
    // A touch manager alone is not enough: with no acting window the mode is left as it was.
    if (TouchManager* touch = services().find<TouchManager>(); touch != nullptr && actingWindowManager() != nullptr) {
      touch->setMode(mode);
    }
  }
  void resetTouchMode() override {
    if (TouchManager* touch = services().find<TouchManager>(); touch != nullptr && actingWindowManager() != nullptr) {
      touch->resetMode();
    }
  }
  // Without a window there is no loop to end: the request is kept by nobody.
  bool ignoresTouchGeneratedMouse() override {
    const auto* system = static_cast<const SystemRecord*>(quarixContext().systemRecord);
    // With no SYSTEM record the answer is false.
    return system != nullptr && system->ignoreTouchGeneratedMouseEvents;
  }
  void quit() override {
    // Asks the registry for the manager, not actingWindowManager() as the cursor does; with none
    // installed the call does nothing.
    if (WindowManager* manager = services().find<WindowManager>()) manager->onClose();
  }

  uint32_t runningLayerTime() override {
    Layer* layer = Layer::running();
    // With no layer running, the base class supplies the time.
    return layer != nullptr ? layer->timeMilliseconds() : SystemEnvironment::runningLayerTime();
  }

  void setRunningLayerFrameRate(int32_t framesPerSecond) override {
    if (Layer* layer = Layer::running()) layer->setFrameRate(framesPerSecond);
  }

  // The process-wide SYSTEM record belongs to no layer: every root layer
  // hears of the change.
  void postLocaleChangeToRootLayers() override {
    // Held for the whole loop so that the list cannot change while it is walked; nothing called
    // from the loop may take this lock for writing.
    RwLock::ReadHolder hold(rootLayerListLock());
    for (Layer* layer : rootLayers()) {
      if (layer != nullptr) layer->postLocaleChange(nullptr);
    }
  }

  // Without the :: this would call itself without end.
  bool fontFamilyExists(const std::string& family) override { return ::quarix::fontFamilyExists(family); }
};

}  // namespace

void installLayerSystemEnvironment() {
  // The registry is given this object's address, so it is static and outlives the call; installing
  // again hands over the same object.
  static LayerSystemEnvironment environment;
  services().install<SystemEnvironment>(&environment);
}

}  // namespace quarix
