#include "host/root_layers.h"

namespace quarix {
namespace {

// Both live for the whole process; the list sits in memory the collector scans.
LayerList& rootLayerList() {
  static LayerList* list = new (GC_MALLOC_UNCOLLECTABLE(sizeof(LayerList))) LayerList();
  return *list;
}

}  // namespace

RwLock& rootLayerListLock() {
  static RwLock* lock = new RwLock();
  return *lock;
}

void appendRootLayer(Layer* layer) {
  RwLock::WriteHolder hold(rootLayerListLock());
  rootLayerList().push_back(layer);
}

const LayerList& rootLayers() { return rootLayerList(); }

LayerList rootLayersSnapshot() {
  RwLock::ReadHolder hold(rootLayerListLock());
  return rootLayerList();
}

}  // namespace quarix
