/*
 * Looks up the layer and window hosts in the service registry at each call and keeps no copy, so a
 * missing service reads as null.
 */
#include "objects/core/script_host.h"

#include "support/service_registry.h"
#include "support/thread_slots.h"

namespace quarix {

ScriptLayerHost* layerHostOf(void* layer) {
  if (layer == nullptr) return nullptr;
  LayerHostResolver* resolver = services().find<LayerHostResolver>();
  return resolver != nullptr ? resolver->hostOf(layer) : nullptr;
}

void* runningLayer() { return ThreadSlotTable::get(runningLayerSlot); }

// An empty slot gives null through layerHostOf.
ScriptLayerHost* runningLayerHost() { return layerHostOf(runningLayer()); }

ScriptWindowHost* scriptWindowHost() { return services().find<ScriptWindowHost>(); }

}  // namespace quarix
