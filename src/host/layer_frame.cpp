// The layer's per-frame services on its own clock: tweens, the step of its
// 3-D objects and the timer pass.
#include "host/quarix_layer.h"
#include "host/record_members.h"

namespace quarix {

uint32_t Layer::timeMilliseconds() { return frameClock_.layerTimeMilliseconds(); }

bool Layer::isInObjectTree(const TimerRecord* timer) { return tree_.contains(&timer->header); }

void Layer::updateTweens() { tweens_.update(timeMilliseconds()); }

void Layer::fireTimers() { timers_.fire(*this); }

// A visobj_3d moves by its velocity (units per second) over the last frame.
// Visible or not, every one is stepped; a class without the two members
// does not move.
void Layer::update3dObjects(const ScriptObject* root) {
  const bool wholeTree = root == nullptr;
  if (wholeTree && tree_.joinCount() == no3dObjectsAtJoin_) return;
  const double step = frameClock_.frameDelta();
  bool found = false;
  // Asked once for a run of objects of one class, not for each.
  bool knownType = false;
  TypeCode lastType = 0;
  bool lastIs3d = false;
  tree_.walkNodes(root, [&](const ObjectTree::Node& node) {
    const ScriptObject* object = node.object;
    if (!knownType || object->type != lastType) {
      knownType = true;
      lastType = object->type;
      lastIs3d = isKindOf(kClassVisobj3d, lastType);
    }
    if (!lastIs3d) return ObjectTree::Visit::Continue;
    found = true;
    void* record = const_cast<ScriptObject*>(object);
    auto* position = static_cast<Vec3*>(typedMemberAddress(*this, record, object->type, "position", kTypeVec3));
    auto* velocity = static_cast<Vec3*>(typedMemberAddress(*this, record, object->type, "velocity", kTypeVec3));
    if (position != nullptr && velocity != nullptr) {
      position->x += static_cast<float>(velocity->x * step);
      position->y += static_cast<float>(velocity->y * step);
      position->z += static_cast<float>(velocity->z * step);
    }
    return ObjectTree::Visit::Continue;
  });
  if (wholeTree && !found) no3dObjectsAtJoin_ = tree_.joinCount();
}

}  // namespace quarix
