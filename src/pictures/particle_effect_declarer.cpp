// The Declarer of particle_effect_2d: members in the order of
// ParticleEffectRecord, after those of image.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "pictures/member_tables.h"
#include "pictures/particle_effect_natives.h"
#include "pictures/particle_geometry.h"
#include "pictures/picture_declarer.h"

namespace quarix {
namespace {

using pictures::declareMembers;
using pictures::Member;

// Row order has to follow the record's layout, which the static_asserts beside
// ParticleEffectRecord pin down: settings start at 464, two vectors of 12 bytes and four 4-byte
// values follow, and 464 + 24 + 16 puts count at 504. A row added, moved or retyped here needs the
// same change in the record. Only count has an on-set, because it alone decides how many particles
// are stored; the other settings are read from the record when particles are made, stepped or
// reborn.
const Member kParticleEffectMembers[] = {
    {"velocity", kTypeVec3, nullptr},
    {"spread", kTypeVec3, nullptr},
    {"time_to_live", kTypeUint32, nullptr},
    {"time_to_live_spread", kTypeUint32, nullptr},
    {"angular_velocity", kTypeReal32, nullptr},
    {"angular_velocity_spread", kTypeReal32, nullptr},
    {"count", kTypeInt32, NativeBinder::onSet<&particleEffectOnSetCount>()},
    {"gravity", kTypeVec3, nullptr},
    {"ground_plane", kTypeVec3, nullptr},
    {"random_tint", kTypeBool, nullptr},
    {"min_tint", kTypeColor, nullptr},
    {"max_tint", kTypeColor, nullptr},
    {"min_x_start", kTypeReal32, nullptr},
    {"max_x_start", kTypeReal32, nullptr},
    {"min_y_start", kTypeReal32, nullptr},
    {"max_y_start", kTypeReal32, nullptr},
    {"release_mode", kTypeReal32, nullptr},
    {"x_sin_period", kTypeReal32, nullptr},
    {"x_sin_amplitude", kTypeReal32, nullptr},
    {"y_sin_period", kTypeReal32, nullptr},
    {"y_sin_amplitude", kTypeReal32, nullptr},
    {"x2_sin_period", kTypeReal32, nullptr},
    {"x2_sin_amplitude", kTypeReal32, nullptr},
    {"y2_sin_period", kTypeReal32, nullptr},
    {"y2_sin_amplitude", kTypeReal32, nullptr},
    {"start_alpha", kTypeUint8, nullptr},
    {"end_alpha", kTypeUint8, nullptr},
    {"PARTICLES", kTypeUntypedPointer, nullptr},
    {"BIT_TIME", kTypeInt32, nullptr},
    {"LAST_TIME", kTypeInt32, nullptr},
};

// Declares the class once per Declarations and returns the cached descriptor after that. The image
// class is declared first, as the base is an argument of declareClass. A null owner returns before
// cache.keep, so a failure is not remembered.
TypeDescriptor* declareParticleEffect(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  particleAngleTables();  // filled before any effect turns a particle
  TypeDescriptor* owner = types.declareClass("particle_effect_2d", declareImage(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kParticleEffectMembers);
  NativeBinder bind(types, owner);
  // The two belong together: the constructor allocates the particle store that the destructor
  // deletes.
  bind.constructor<&initParticleEffect>();
  bind.destructor<&destroyParticleEffect>();
  return cache.keep(types, owner);
}

// Constructed during static initialisation, which ties the class name to its declarer without a
// call from elsewhere.
const DeclarerRegistrar particleEffectRegistrar("particle_effect_2d", declareParticleEffect);

}  // namespace
}  // namespace quarix
