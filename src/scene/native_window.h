#pragma once
// NATIVE_WINDOW: the base of the objects that show a platform child window
// over the engine's window. The record mirrors the last rectangle and
// visibility given to the window, so that the render walk, which sets them
// every frame, costs a platform call only when they change.

#include <cstddef>
#include <cstdint>

#include "scene/visobj_records.h"

namespace quarix {

struct NativeWindowRecord {
  Visobj2dRecord base;
  int32_t oldX, oldY, oldW, oldH;  // "OLD_X" .. "OLD_H"
  int32_t decorations;             // "decorations": stored for the derived classes
  bool oldVisible;                 // "OLD_VISIBLE"
  uint32_t window;                 // "HWND": the child window, 0 for none
  void* oldWindowProcedure;        // "OLD_WNDPROC": no window procedure exists here; stays null
};
static_assert(offsetof(NativeWindowRecord, oldX) == 424);
static_assert(offsetof(NativeWindowRecord, window) == 448);
static_assert(sizeof(NativeWindowRecord) == 464);

void initNativeWindow(NativeWindowRecord* object);
// Destroys the child window, then releases the mesh components.
void destroyNativeWindow(NativeWindowRecord* object);

// -1 without a window; 0 otherwise, calling the platform only when the value
// differs from the last one given.
int32_t nativeWindowSetRect(NativeWindowRecord* object, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t nativeWindowSetVisible(NativeWindowRecord* object, bool visible);

// Gives the object a new child window at its rectangle (as the derived
// classes do when they load); false when the platform has none to give.
// An old window is destroyed first.
bool nativeWindowCreate(NativeWindowRecord* object, int32_t x, int32_t y, int32_t width, int32_t height);

// Installs the render walk's placement of the records' windows.
void installNativeWindowHost();

// The on-set native of "decorations", which does nothing.
void nativeWindowOnSetDecorations(NativeWindowRecord* object);

}  // namespace quarix
