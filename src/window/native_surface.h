#pragma once
// The meeting point of the window and the renderer on X11. An X window's
// visual is fixed when the window is made, so the order is: the window
// manager makes its window (unmapped) with the screen's default visual; the
// renderer chooses its GLX frame-buffer configuration and, when that visual
// differs, asks the window manager to make the window again with it
// (`WindowManager::recreateWithVisual`); the renderer's first present maps
// the window (`WindowManager::showWindow`).

namespace quarix {

// A visual a renderer asks the window to be made with.
struct NativeVisual {
  unsigned long visualId = 0;  // X VisualID; 0 means the screen's default
  int depth = 0;               // its depth in bits
};

// The X window the renderer draws into. The display is an Xlib `Display*`,
// used on the window thread only.
struct NativeSurface {
  void* display = nullptr;
  unsigned long window = 0;  // X Window id; 0 while there is none
  int screen = 0;
  unsigned long visualId = 0;
};

}  // namespace quarix
