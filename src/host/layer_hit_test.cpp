// The layer's hit test for the pointer: every hit 2-D object in drawing
// order, read from the bounds and matrices of the last render walk.
#include <unordered_set>

#include "host/quarix_layer.h"
#include "scene/scene_math.h"
#include "scene/visobj_records.h"

namespace quarix {

std::vector<void*> Layer::hitTest(float x, float y) {
  std::vector<void*> hits;
  std::unordered_set<void*> listed;
  tree_.walk(nullptr, [&](const ScriptObject* object) {
    if (object == nullptr) return ObjectTree::Visit::Continue;
    // 3-D objects are laid out by cameras, never by the 2-D walk: their 2-D
    // bounds mean nothing.
    if (isVisobj3d(object->type)) return ObjectTree::Visit::SkipChildren;
    if (!isVisobj2d(object->type)) return ObjectTree::Visit::Continue;
    auto* record = reinterpret_cast<Visobj2dRecord*>(const_cast<ScriptObject*>(object));
    if (!record->base.calculatedVisibility || record->base.culled) return ObjectTree::Visit::SkipChildren;
    if (!hitsObject2d(*record, x, y)) return ObjectTree::Visit::Continue;
    // A 2-D object inside a camera's scene may be met by both tests: it is
    // listed once, where it was first met.
    if (listed.insert(record).second) hits.push_back(record);
    if (!isVisobjCamera(object->type)) return ObjectTree::Visit::Continue;
    for (void* hit : hitTestCamera(reinterpret_cast<VisobjCameraRecord*>(record), x, y)) {
      if (listed.insert(hit).second) hits.push_back(hit);
    }
    return ObjectTree::Visit::Continue;
  });
  return hits;
}

}  // namespace quarix
