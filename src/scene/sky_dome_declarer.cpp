// The Declarers of sky_dome and world.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/sky_dome_records.h"
#include "scene/visobj_declarer.h"
#include "scene/visobj_natives.h"

namespace quarix {

namespace {

// Describes sky_dome and world to the script compiler as classes derived from visobj_3d. Each
// declarer first asks its static cache, then has the base declared, adds its members in record
// order, binds the native constructor and destructor, and keeps the result. The registrars at the
// end enter both declarers under their script names.
struct Member {
  const char* name;
  TypeCode code;
};

// In the order of SkyDomeRecord; every one rebuilds the dome.
constexpr Member kSkyDomeMembers[] = {
    {"filename", kTypeString},      {"nx", kTypeInt32},            {"ny", kTypeInt32},
    {"radius", kTypeReal32},        {"texture_amount", kTypeReal32}, {"sphere_amount", kTypeReal32},
};

TypeDescriptor* declareSkyDome(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareVisobj3d(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("sky_dome", base);
  if (owner == nullptr) return nullptr;
  // One setter hook serves all six members: assigning any of them marks the dome dirty, and the
  // next draw rebuilds it.
  void* dirty = NativeBinder::onSet<&visobjOnSetDirty>();
  for (const Member& member : kSkyDomeMembers) types.declareProperty(owner, member.name, member.code, dirty, nullptr);
  // Declared after the six, as it is the record's last field, and without a hook: setting it does
  // not cause a rebuild.
  types.declareProperty(owner, "TEXTURE", kTypeUntypedPointer, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initSkyDome>();
  bind.destructor<&destroySkyDome>();
  return cache.keep(types, owner);
}

TypeDescriptor* declareWorld(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareVisobj3d(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("world", base);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "gravity", kTypeVec3, nullptr, nullptr);
  // The path is member, then component: {0, 1} is the y of gravity, world's own first member,
  // inherited ones not counted.
  types.declareField(owner, "gravity_x", kTypeReal32, {0, 0});
  types.declareField(owner, "gravity_y", kTypeReal32, {0, 1});
  types.declareField(owner, "gravity_z", kTypeReal32, {0, 2});
  NativeBinder bind(types, owner);
  bind.constructor<&initWorld>();
  bind.destructor<&destroyVisobj>();
  return cache.keep(types, owner);
}

const DeclarerRegistrar skyDomeRegistrar("sky_dome", declareSkyDome);
const DeclarerRegistrar worldRegistrar("world", declareWorld);

}  // namespace
}  // namespace quarix
