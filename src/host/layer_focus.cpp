// The layer's focus: moving it, and the class focus natives that a move
// calls on the objects concerned.
#include "host/quarix_layer.h"

namespace quarix {
namespace {

using FocusNative = void (*)(void* record);

// The nearest class focus native of the object's class, climbing through
// first bases; asked of the object's own layer. Null when none has one.
FocusNative nearestFocusNative(const ScriptObject& object, void* TypeDescriptor::* which) {
  auto* layer = static_cast<Layer*>(object.layer);
  if (layer == nullptr) return nullptr;
  const TypeDescriptor* descriptor = layer->typeDescriptor(object.type);
  // Bounded: a malformed chain of bases cannot loop for ever.
  for (int depth = 0; descriptor != nullptr && descriptor->kind == TypeKind::klass && depth < 256; ++depth) {
    if (void* native = descriptor->*which) return reinterpret_cast<FocusNative>(native);
    descriptor = descriptor->bases.empty() ? nullptr : descriptor->bases.front();
  }
  return nullptr;
}

void callNearest(const ScriptObject& object, void* TypeDescriptor::* which) {
  if (FocusNative native = nearestFocusNative(object, which)) native(const_cast<ScriptObject*>(&object));
}

}  // namespace

void Layer::setFocus(void* record) {
  focus_.setFocus(static_cast<const ScriptObject*>(record), *this, posters_);
}

void* Layer::focusObject() { return const_cast<ScriptObject*>(focus_.focusObject()); }

void Layer::callClearFocus(const ScriptObject& object) { callNearest(object, &TypeDescriptor::clearFocusNative); }
void Layer::callSetFocus(const ScriptObject& object) { callNearest(object, &TypeDescriptor::setFocusNative); }

}  // namespace quarix
