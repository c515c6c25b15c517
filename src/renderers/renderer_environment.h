#pragma once
// What the renderers read of the running program's settings (TUNING and
// SYSTEM members, the context's intern table). The runtime host installs an
// implementation in the service registry; without one the defaults hold.

#include <cstdint>
#include <string>

namespace quarix {

class RendererEnvironment {
public:
  virtual ~RendererEnvironment() = default;
  // TUNING "use_mipmapping".
  virtual bool useMipmapping() const { return true; }
  // SYSTEM "show_wireframe".
  virtual bool showWireframe() const { return false; }
  // SYSTEM "show_bounding_rectangle".
  virtual bool showBoundingRectangle() const { return false; }
  // SYSTEM "debug_color".
  virtual uint32_t debugColor() const { return 0xFF0000FF; }
  // The context's id of a name; -1 without a table.
  virtual int intern(const std::string& /*name*/) { return -1; }
};

// The installed environment, or one with the defaults.
RendererEnvironment& rendererEnvironment();

}  // namespace quarix
