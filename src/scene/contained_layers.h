#pragma once
// What the "layer" class needs of the runtime host: loading another program
// as a contained layer that the main loop runs beside the others, and the
// flags and clock of such a layer. The host installs it in the service
// registry; without it a "layer" record never gets a contained layer.

#include <cstdint>
#include <string>

namespace quarix {

// How a freshly loaded contained layer starts.
struct ContainedLayerStart {
  std::string name;      // the owning record's name text
  bool active = true;    // takes input
  bool visible = true;   // is drawn
  bool playing = false;  // its frame clock runs at once
};

class ContainedLayers {
public:
  virtual ~ContainedLayers() = default;
  // Loads, names and starts the program and adds it to the root layers;
  // null when the program did not load. The caller's running layer is
  // the running one again afterwards.
  virtual void* load(const std::u16string& path, const ContainedLayerStart& start) = 0;
  virtual void setActive(void* layer, bool active) = 0;
  virtual void setRenderEnabled(void* layer, bool enabled) = 0;
  virtual void resume(void* layer) = 0;
  virtual void pause(void* layer) = 0;
  // Compiles and runs the text in the layer: 0, or -1; the caller's layer
  // stays the running one.
  virtual int32_t eval(void* layer, const std::string& utf8Source) = 0;
};

}  // namespace quarix
