// The Declarer of display_2d; members in the order of Display2dRecord.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "pictures/display_2d.h"
#include "pictures/picture_declarer.h"
#include "scene/visobj_declarer.h"

namespace quarix {
namespace {

// Declares the class once per Declarations and returns the cached descriptor afterwards. The image
// buffer type comes first because two members point to it. Properties must be declared in the
// record's order.
TypeDescriptor* declareDisplay2d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* buffer = declareImageBuffer(types);
  TypeDescriptor* owner = types.declareClass("display_2d", declareVisobj2d(types));
  // Leaving here keeps nothing in the cache, so a later call tries again.
  if (owner == nullptr || buffer == nullptr) return nullptr;
  types.declareProperty(owner, "image_in", types.pointerTypeOfCode(buffer->code), nullptr, nullptr);
  types.declareProperty(owner, "TEXTURE_CACHE_ENTRY", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "UPDATED", kTypeUint32, nullptr, nullptr);
  types.declareField(owner, "image", types.pointerTypeOfCode(buffer->code), {0});
  // Creation and destruction of script objects go through the same functions that set up the
  // record and free its slot.
  NativeBinder bind(types, owner);
  bind.constructor<&initDisplay2d>();
  bind.destructor<&destroyDisplay2d>();
  return cache.keep(types, owner);
}

// Being a namespace-scope object, this registers the declarer during static initialization.
const DeclarerRegistrar display2dRegistrar("display_2d", declareDisplay2d);

}  // namespace
}  // namespace quarix
