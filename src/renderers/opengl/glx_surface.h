#pragma once
// The GLX side of the OpenGL renderer: choosing a frame-buffer configuration
// for the window, making the window again with its visual, and the context.

#include <cstdint>
#include <string>

#include "window/native_surface.h"

namespace quarix {

class WindowManager;

// What a frame-buffer configuration is asked for.
struct FramebufferRequest {
  int colorBits;    // red + green + blue
  int alphaBits;
  int depthBits;
  int stencilBits;
  int samples;      // 0: no multisampling
};

class GlxSurface {
public:
  explicit GlxSurface(WindowManager& windowManager) : windowManager_(windowManager) {}
  ~GlxSurface();
  GlxSurface(const GlxSurface&) = delete;
  GlxSurface& operator=(const GlxSurface&) = delete;

  // Reads the window manager's surface; false without a display or window.
  bool attach();
  // The first configuration that matches, or false.
  bool choose(const FramebufferRequest& request);
  // Makes the window again with the chosen configuration's visual when it
  // differs from the window's; false when that fails.
  bool adoptVisual();
  bool createContext();
  bool makeCurrent();
  // No context current, the context deleted.
  void releaseContext();
  bool isCurrent() const;
  void swapBuffers();
  // Whether the GLX extension is listed (whole names only).
  bool hasExtension(const char* name);
  void* display() const { return surface_.display; }
  unsigned long window() const { return surface_.window; }

private:
  WindowManager& windowManager_;
  NativeSurface surface_;
  void* config_ = nullptr;
  void* context_ = nullptr;
  std::string extensions_;
  bool extensionsRead_ = false;
};

// Whether `name` occurs in a list of names separated by blanks as a whole
// name. An empty name or one with a blank is never found.
bool extensionListed(const std::string& list, const char* name);

}  // namespace quarix
