/*
 * Keeps a platform child window in step with its script object. An object starts with no window,
 * nativeWindowCreate gives it one, and the two setters compare against the values mirrored in the
 * record before they call the platform. The render walk reaches those setters through a host
 * object installed in the service registry, which casts the script object back to its record.
 * Creation and destruction both go through forgetWindow, so handle and mirror are cleared
 * together.
 */
#include "scene/native_window.h"

#include "scene/native_window_host.h"
#include "scene/visobj_natives.h"
#include "support/service_registry.h"
#include "window/child_windows.h"

namespace quarix {
namespace {

// Null when no back end is installed, so callers test it before use.
ChildWindows* childWindows() { return services().find<ChildWindows>(); }

void forgetWindow(NativeWindowRecord* object) {
  if (object->window != 0) {
    if (ChildWindows* windows = childWindows()) windows->destroy(object->window);
  }
  // Cleared even when no back end was there to destroy the window. The mirror goes with the
  // handle, as values left from the old window could make the setters skip a needed call for the
  // next one.
  object->window = 0;
  object->oldX = object->oldY = object->oldW = object->oldH = 0;
  object->oldVisible = false;
}

// The render walk's calls, answered from the records.
class RecordNativeWindowHost final : public NativeWindowHost {
public:
  int32_t setRect(const ScriptObject* object, int32_t x, int32_t y, int32_t width, int32_t height) override {
    return nativeWindowSetRect(record(object), x, y, width, height);
  }
  int32_t setVisible(const ScriptObject* object, bool visible) override {
    return nativeWindowSetVisible(record(object), visible);
  }

private:
  // The cast needs an object whose record is, or begins with, a NativeWindowRecord. The const is
  // dropped because the setters update the mirror fields.
  static NativeWindowRecord* record(const ScriptObject* object) {
    return reinterpret_cast<NativeWindowRecord*>(const_cast<ScriptObject*>(object));
  }
};

}  // namespace

void installNativeWindowHost() {
  // Static, because the registry is handed a pointer that must outlive this call. Installing again
  // passes the same host.
  static RecordNativeWindowHost host;
  services().install<NativeWindowHost>(&host);
}

void initNativeWindow(NativeWindowRecord* object) {
  if (object == nullptr) return;
  initVisobj2d(&object->base);
  object->oldX = object->oldY = object->oldW = object->oldH = 0;
  object->decorations = 0;
  object->oldVisible = false;
  // With handle 0 the setters return -1 until nativeWindowCreate succeeds, and forgetWindow has
  // nothing to destroy.
  object->window = 0;
  object->oldWindowProcedure = nullptr;
}

void destroyNativeWindow(NativeWindowRecord* object) {
  if (object == nullptr) return;
  forgetWindow(object);
  visobjReleaseMeshComponents(&object->base.base);
}

int32_t nativeWindowSetRect(NativeWindowRecord* object, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (object == nullptr || object->window == 0) return -1;
  // All four values must match to skip the call. A change in x alone sends the whole rectangle
  // again.
  if (x == object->oldX && y == object->oldY && width == object->oldW && height == object->oldH) return 0;
  object->oldX = x;
  object->oldY = y;
  object->oldW = width;
  object->oldH = height;
  if (ChildWindows* windows = childWindows()) windows->place(object->window, x, y, width, height);
  return 0;
}

int32_t nativeWindowSetVisible(NativeWindowRecord* object, bool visible) {
  if (object == nullptr || object->window == 0) return -1;
  if (visible == object->oldVisible) return 0;
  object->oldVisible = visible;
  if (ChildWindows* windows = childWindows()) windows->show(object->window, visible);
  return 0;
}

bool nativeWindowCreate(NativeWindowRecord* object, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (object == nullptr) return false;
  // Comes before the back end is looked up, so a failed call leaves the object with no window
  // rather than with its old one.
  forgetWindow(object);
  ChildWindows* windows = childWindows();
  if (windows == nullptr) return false;
  object->window = windows->create(x, y, width, height);
  if (object->window == 0) return false;
  // Mirrors the rectangle the window was created with, so a first nativeWindowSetRect with the
  // same values makes no platform call. oldVisible is still false from forgetWindow, so the first
  // request to show the window does reach the platform.
  object->oldX = x;
  object->oldY = y;
  object->oldW = width;
  object->oldH = height;
  return true;
}

void nativeWindowOnSetDecorations(NativeWindowRecord* /*object*/) {}

}  // namespace quarix
