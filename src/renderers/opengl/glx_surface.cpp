/*
 * Picks a GLX frame-buffer configuration, fits the window to its visual and manages the context
 * drawn with. The calls build on each other: attach(), choose(), adoptVisual(), createContext(),
 * makeCurrent(). The surface read by attach() and the chosen configuration are shared by the later
 * steps, and releaseContext() allows the last three to be run again with another configuration.
 */
#include "renderers/opengl/glx_surface.h"

#include <cstring>
#include <vector>

// Plain GLX: these calls come before any context, so not through GLEW.
#include <GL/glx.h>
#include "support/log.h"
#include "window/window_manager.h"

namespace quarix {

namespace {

Display* asDisplay(void* display) { return static_cast<Display*>(display); }

}  // namespace

// A hit counts only if a blank or an end of the list stands on both sides. In "GLX_A_b GLX_A" the
// name "GLX_A" is found at 0, rejected because '_' follows, then accepted at 8.
bool extensionListed(const std::string& list, const char* name) {
  if (name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr) return false;
  const size_t length = std::strlen(name);
  for (size_t at = list.find(name); at != std::string::npos; at = list.find(name, at + 1)) {
    const bool startBounded = at == 0 || list[at - 1] == ' ';
    const bool endBounded = at + length == list.size() || list[at + length] == ' ';
    if (startBounded && endBounded) return true;
  }
  return false;
}

GlxSurface::~GlxSurface() { releaseContext(); }

bool GlxSurface::attach() {
  surface_ = windowManager_.nativeSurface();
  return surface_.display != nullptr && surface_.window != 0;
}

bool GlxSurface::choose(const FramebufferRequest& request) {
  // The total is split evenly: 24 colour bits ask for 8 each of red, green and blue.
  const int channel = request.colorBits / 3;
  std::vector<int> attributes = {
      GLX_X_RENDERABLE, True,
      GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
      GLX_RENDER_TYPE, GLX_RGBA_BIT,
      GLX_DOUBLEBUFFER, True,
      GLX_RED_SIZE, channel,
      GLX_GREEN_SIZE, channel,
      GLX_BLUE_SIZE, channel,
      GLX_ALPHA_SIZE, request.alphaBits,
      GLX_DEPTH_SIZE, request.depthBits,
      GLX_STENCIL_SIZE, request.stencilBits,
  };
  if (request.samples > 0) {
    attributes.insert(attributes.end(), {GLX_SAMPLE_BUFFERS, 1, GLX_SAMPLES, request.samples});
  }
  attributes.push_back(None);
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(asDisplay(surface_.display), surface_.screen, attributes.data(), &count);
  if (configs == nullptr) return false;
  // XFree releases only the array, so the configuration handle stays usable. When nothing matches,
  // the earlier choice is kept.
  if (count > 0) config_ = configs[0];
  XFree(configs);
  return count > 0;
}

bool GlxSurface::adoptVisual() {
  XVisualInfo* visual = glXGetVisualFromFBConfig(asDisplay(surface_.display), static_cast<GLXFBConfig>(config_));
  if (visual == nullptr) {
    logPrintf(kLogError, "%s", "glXGetVisualFromFBConfig gave no visual for the chosen configuration.");
    return false;
  }
  // The two values are copied out because the visual is freed before they are compared and used.
  const NativeVisual wanted{visual->visualid, visual->depth};
  XFree(visual);
  if (wanted.visualId == surface_.visualId) return true;
  if (windowManager_.recreateWithVisual(wanted) != 0) return false;
  // Making the window again changes its id, so the surface is read afresh before a context is
  // bound to it.
  return attach();
}

bool GlxSurface::createContext() {
  context_ = glXCreateNewContext(asDisplay(surface_.display), static_cast<GLXFBConfig>(config_), GLX_RGBA_TYPE,
                                 nullptr, True);
  return context_ != nullptr;
}

bool GlxSurface::makeCurrent() {
  return glXMakeContextCurrent(asDisplay(surface_.display), surface_.window, surface_.window,
                               static_cast<GLXContext>(context_)) == True;
}

void GlxSurface::releaseContext() {
  if (context_ == nullptr) return;
  // A context that is still current would not be destroyed at once, so it is let go first.
  glXMakeContextCurrent(asDisplay(surface_.display), None, None, nullptr);
  glXDestroyContext(asDisplay(surface_.display), static_cast<GLXContext>(context_));
  context_ = nullptr;
}

bool GlxSurface::isCurrent() const {
  return context_ != nullptr && glXGetCurrentContext() == static_cast<GLXContext>(context_);
}

void GlxSurface::swapBuffers() {
  if (context_ != nullptr) glXSwapBuffers(asDisplay(surface_.display), surface_.window);
}

bool GlxSurface::hasExtension(const char* name) {
  if (!extensionsRead_) {
    // Swap control is implemented by the client library alone under direct
    // rendering, so the client's own list counts too.
    const char* usable = glXQueryExtensionsString(asDisplay(surface_.display), surface_.screen);
    const char* client = glXGetClientString(asDisplay(surface_.display), GLX_EXTENSIONS);
    // The blank keeps the last name of one list from running into the first of the other. The
    // joined list is read once and kept for later queries.
    extensions_ = std::string(usable ? usable : "") + " " + (client ? client : "");
    extensionsRead_ = true;
  }
  return extensionListed(extensions_, name);
}

}  // namespace quarix
