// The text classes reach the layer of a text object's record: its tree for
// the style objects that tags name, its queue for typed characters.
#include "host/layer_text.h"

#include "host/quarix_layer.h"
#include "support/service_registry.h"
#include "text/text_host.h"

namespace quarix {
namespace {

Layer* layerOf(const void* record) {
  const auto* object = static_cast<const ScriptObject*>(record);
  return object != nullptr ? static_cast<Layer*>(object->layer) : nullptr;
}

class LayerTextHost final : public TextHost {
public:
  const StyleRecord* findStyle(const void* textObject, const std::string& name) override {
    Layer* layer = layerOf(textObject);
    if (layer == nullptr) return nullptr;
    const ScriptObject* found = layer->findNamedObject(static_cast<const ScriptObject*>(textObject), name, "style");
    return reinterpret_cast<const StyleRecord*>(found);
  }
  void postKeyPress(const void* textObject, int32_t character, int32_t modifiers) override {
    if (Layer* layer = layerOf(textObject)) layer->postKeyPress(character, modifiers);
  }
};

}  // namespace

void installTextHost() {
  static LayerTextHost host;
  services().install<TextHost>(&host);
}

}  // namespace quarix
