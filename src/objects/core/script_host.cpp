#include "objects/core/script_host.h"

#include <atomic>

#include "support/thread_slots.h"

namespace quarix {

namespace {

std::atomic<LayerHostResolver> layerHostResolver{nullptr};
std::atomic<ScriptWindowHost*> windowHost{nullptr};

}  // namespace

void setLayerHostResolver(LayerHostResolver resolver) { layerHostResolver.store(resolver); }

ScriptLayerHost* layerHostOf(void* layer) {
  if (layer == nullptr) return nullptr;
  const LayerHostResolver resolver = layerHostResolver.load();
  return resolver != nullptr ? resolver(layer) : nullptr;
}

void* runningLayer() { return ThreadSlotTable::get(runningLayerSlot); }

ScriptLayerHost* runningLayerHost() { return layerHostOf(runningLayer()); }

void setScriptWindowHost(ScriptWindowHost* host) { windowHost.store(host); }

ScriptWindowHost* scriptWindowHost() { return windowHost.load(); }

}  // namespace quarix
