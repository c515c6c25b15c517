#include "host/render_to_texture.h"

#include "host/quarix_layer.h"
#include "pictures/texture_render_from.h"
#include "scene/visobj_records.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

const ScriptObject* asObject(const void* record) { return static_cast<const ScriptObject*>(record); }

struct ChosenTree {
  Layer* layer = nullptr;
  const ScriptObject* root = nullptr;  // null: the layer's whole tree
};

// A "layer" object stands for the program it runs: its whole tree is drawn.
// Any other source is drawn alone in its own layer; no source means the
// texture's own layer.
ChosenTree chooseTree(const void* texture, const void* source) {
  if (source == nullptr) {
    const ScriptObject* own = asObject(texture);
    return {own != nullptr ? static_cast<Layer*>(own->layer) : nullptr, nullptr};
  }
  const ScriptObject* object = asObject(source);
  auto* owner = static_cast<Layer*>(object->layer);
  if (owner == nullptr) return {};
  if (owner->isLayer(object->type)) {
    return {static_cast<Layer*>(reinterpret_cast<const LayerRecord*>(object)->containedLayer), nullptr};
  }
  return {owner, object};
}

class LayerTextureTrees final : public TextureTreeDrawer {
public:
  bool canDraw(const void* texture, const void* source) override {
    return chooseTree(texture, source).layer != nullptr;
  }
  void draw(const void* texture, const void* source) override {
    const ChosenTree tree = chooseTree(texture, source);
    if (tree.layer != nullptr) tree.layer->renderTreeIntoTexture(tree.root);
  }
};

}  // namespace

int32_t renderToTexture2d(const ScriptObject* object) {
  if (object == nullptr || object->layer == nullptr) {
    logPrintf(kLogError, "renderToTexture2d: no object, or the object belongs to no layer.");
    return -1;
  }
  static_cast<Layer*>(object->layer)->renderTree(object, true, true);
  return 0;
}

void installTextureTreeDrawer() {
  static LayerTextureTrees trees;
  services().install<TextureTreeDrawer>(&trees);
}

}  // namespace quarix
