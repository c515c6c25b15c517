// The Declarer of effect_colorize; members in the order of
// EffectColorizeRecord.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "pictures/effect_colorize.h"
#include "pictures/image_buffer_natives.h"
#include "pictures/picture_declarer.h"

namespace quarix {
namespace {

// The image buffer type serves twice: as the base class and as the target of image_in, so without
// it nothing is declared. The cache is filled only at the end, after the members and natives are
// in place.
TypeDescriptor* declareEffectColorize(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* buffer = declareImageBuffer(types);
  if (buffer == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("effect_colorize", buffer);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "image_in", types.pointerTypeOfCode(buffer->code), nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initEffectColorize>();
  // The record adds only the image_in pointer to its base, and the base's destructor is bound
  // directly.
  bind.destructor<&destroyImageBuffer>();
  return cache.keep(types, owner);
}

const DeclarerRegistrar effectColorizeRegistrar("effect_colorize", declareEffectColorize);

}  // namespace
}  // namespace quarix
