// The Declarers of the built-in classes animation and animation_mixer.
#include <string>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/animation_natives.h"

namespace quarix {

namespace {

// The early returns come before any declaration and before cache.keep, so a failed attempt leaves
// nothing half declared and a later call starts afresh.
TypeDescriptor* declareAnimation(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kClassAnimation);
  if (owner == nullptr) return nullptr;
  // Assigning filename runs loadAnimationMotion, which fills MOTION. MOTION has no native of its
  // own, so writing to it loads and frees nothing.
  types.declareProperty(owner, "filename", kTypeString, NativeBinder::onSet<&loadAnimationMotion>(), nullptr);
  types.declareProperty(owner, "MOTION", kTypeUntypedPointer, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initAnimation>();
  bind.destructor<&destroyAnimation>();
  bind.method<&animationLength>("length");
  bind.method<&animationSaveAs>("save_as");
  return cache.keep(types, owner);
}

TypeDescriptor* declareAnimationMixer(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // The animation class must exist first: the mixer's record begins with an AnimationRecord and
  // its slots point to animations.
  if (declareAnimation(types) == nullptr) return nullptr;
  TypeDescriptor* owner = types.typeDescriptor(kClassAnimationMixer);
  if (owner == nullptr) return nullptr;
  const TypeCode animation = types.pointerTypeOfCode(kClassAnimation);
  void* dirty = NativeBinder::onSet<&markMixerDirty>();
  // Two loops rather than one keep to the record's order, in which all the animation pointers come
  // before the first amount.
  for (int i = 0; i < kMixerSlots; ++i) {
    types.declareProperty(owner, "animation" + std::to_string(i), animation, dirty, nullptr);
  }
  for (int i = 0; i < kMixerSlots; ++i) {
    types.declareProperty(owner, "amount" + std::to_string(i), kTypeReal32, dirty, nullptr);
  }
  // Lower-case, unlike the engine's own members: scripts read and clear it.
  types.declareProperty(owner, "dirty", kTypeBool, nullptr, nullptr);
  types.declareProperty(owner, "OWN_MOTION", kTypeBool, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initAnimationMixer>();
  // A plain animation's destructor frees nothing, because its motion belongs to the cache. The
  // mixer needs this one to delete the mixed motion it made.
  bind.destructor<&destroyAnimationMixer>();
  return cache.keep(types, owner);
}

const DeclarerRegistrar animationRegistrar("animation", declareAnimation);
const DeclarerRegistrar animationMixerRegistrar("animation_mixer", declareAnimationMixer);

}  // namespace
}  // namespace quarix
