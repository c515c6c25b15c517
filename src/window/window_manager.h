#pragma once
// placeholder until the window manager lands: the part of the window
// manager that the renderers use.

#include <cstdint>

#include "window/native_surface.h"

namespace quarix {

class Renderer;

class WindowManager {
public:
  virtual ~WindowManager() = default;

  Renderer* renderer = nullptr;
  int32_t width = 0;   // client size
  int32_t height = 0;

  virtual NativeSurface nativeSurface() const { return {}; }
  // Makes the X window again with that visual, same geometry; 0 on success.
  virtual int32_t recreateWithVisual(const NativeVisual&) { return -1; }
  // Maps the window.
  virtual int32_t showWindow() { return -1; }
};

}  // namespace quarix
