#pragma once
// The global list of loaded root layers, in order of loading, and its lock.
// The list keeps its layers reachable, so they live until the process ends.

#include <vector>

#include <gc/gc_allocator.h>

#include "support/locks.h"

namespace quarix {

class Layer;

using LayerList = std::vector<Layer*, gc_allocator<Layer*>>;

// Appends under the writer side of the lock.
void appendRootLayer(Layer* layer);
// A copy of the list taken under the reader side.
LayerList rootLayersSnapshot();
// The list itself: read it only while holding the reader side.
const LayerList& rootLayers();
RwLock& rootLayerListLock();

}  // namespace quarix
