// The Declarers of model_static_2d, model_static_3d and model_3d.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/mesh_declarer.h"
#include "scene/model_object_records.h"

namespace quarix {

namespace {

// Declares the 2-D mesh class first and stops with null when that fails, so model_static_2d is not
// declared without its base. The property, constructor and destructor are then attached to the
// descriptor that declareClass returned.
TypeDescriptor* declareModelStatic2d(Declarations& types) {
  static DeclarerCache cache;
  // A later call for the same declarations gets the kept descriptor. A call that returned null
  // kept nothing, so the next one tries again.
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareMesh2d(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("model_static_2d", base);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "filename", kTypeString, NativeBinder::onSet<&loadStaticModel2d>(), nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initModelStatic2d>();
  bind.destructor<&destroyModelStatic2d>();
  return cache.keep(types, owner);
}

// Runs the same steps as the 2-D declarer on the 3-D mesh base. declareModel3d calls it directly,
// so it may run before its own registrar's entry is asked for.
TypeDescriptor* declareModelStatic3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareMesh3d(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("model_static_3d", base);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "filename", kTypeString, NativeBinder::onSet<&loadStaticModel3d>(), nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initModelStatic3d>();
  bind.destructor<&destroyModelStatic3d>();
  return cache.keep(types, owner);
}

struct Member {
  const char* name;
  TypeCode code;
};

TypeDescriptor* declareModel3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareModelStatic3d(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("model_3d", base);
  if (owner == nullptr) return nullptr;
  // The rows follow the field order of Model3dRecord, so a new field has to go in at the same
  // place in both. The pointer type code for "animation" comes from `types`, which is why the
  // table is built during the call.
  const Member members[] = {
      {"animation", types.pointerTypeOfCode(kClassAnimation)},
      {"LAST_MODEL", kTypeUntypedPointer},
      {"POSED_MODEL", kTypeUntypedPointer},
      {"time", kTypeReal32},
      {"LAST_TIME", kTypeReal32},
      {"blend_duration", kTypeReal32},
      {"looping", kTypeBool},
      {"LAST_MOTION", kTypeUntypedPointer},
      {"TRANSITION_MOTION", kTypeUntypedPointer},
      {"TRANSITION_START_TIME", kTypeReal32},
  };
  // These members have no on-set native, so a script's write to them runs no code of this class.
  // "filename" and its loader come from the model_static_3d base.
  for (const Member& member : members) types.declareProperty(owner, member.name, member.code, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initModel3d>();
  bind.destructor<&destroyModel3d>();
  return cache.keep(types, owner);
}

const DeclarerRegistrar modelStatic2dRegistrar("model_static_2d", declareModelStatic2d);
const DeclarerRegistrar modelStatic3dRegistrar("model_static_3d", declareModelStatic3d);
const DeclarerRegistrar model3dRegistrar("model_3d", declareModel3d);

}  // namespace
}  // namespace quarix
