// Mouse capture from scripts: the window keeps the pointer, and the layer
// that owns the capturing object routes it there.
#include "objects/core/script_host.h"
#include "scene/visobj_natives.h"
#include "window/script/window_record.h"
#include "window/window_manager.h"

namespace quarix {

void visobj2dMouseCapture(Visobj2dRecord* object) {
  if (object == nullptr) return;
  mouseCapture();
  if (ScriptLayerHost* host = layerHostOf(object->base.header.layer)) host->setMouseCaptureObject(object);
}

void mouseCapture() {
  if (WindowManager* manager = actingWindowManager()) manager->captureMouse();
}

void mouseRelease() {
  if (WindowManager* manager = actingWindowManager()) manager->releaseMouse();
  if (ScriptLayerHost* host = runningLayerHost()) host->clearMouseCaptureObject();
}

}  // namespace quarix
