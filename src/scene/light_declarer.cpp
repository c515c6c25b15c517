// The Declarers of LIGHT and of the four light classes that differ from it
// only in the type their constructor sets.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/light_record.h"
#include "scene/visobj_declarer.h"
#include "scene/visobj_natives.h"

namespace quarix {

namespace {

struct LightMember {
  const char* name;
  TypeCode code;
};

// In the order of LightMembers. The attenuation names are spelled as
// scripts know them.
constexpr LightMember kLightMembers[] = {
    {"LIGHT_TYPE", kTypeInt32},
    {"ambient", kTypeColor},
    {"diffuse", kTypeColor},
    {"specular", kTypeColor},
    {"constant_attentuation", kTypeReal32},
    {"linear_attentuation", kTypeReal32},
    {"quadratic_attentuation", kTypeReal32},
    {"falloff_angle", kTypeReal32},
    {"falloff_exponent", kTypeReal32},
    {"cast_shadows", kTypeBool},
};

void initTyped(LightRecord* light, int32_t type) {
  initLightRecord(light);
  if (light != nullptr) light->members.lightType = type;
}

TypeDescriptor* declareLight(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  if (declareVisobj3d(types) == nullptr) return nullptr;
  TypeDescriptor* owner = types.typeDescriptor(kClassLight);
  if (owner == nullptr) return nullptr;
  for (const LightMember& member : kLightMembers) {
    types.declareProperty(owner, member.name, member.code, nullptr, nullptr);
  }
  NativeBinder bind(types, owner);
  bind.constructor<&initLightRecord>();
  bind.destructor<&destroyLightRecord>();
  return cache.keep(types, owner);
}

template <auto Initialiser>
TypeDescriptor* declareTypedLight(Declarations& types, const char* name, DeclarerCache& cache) {
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareLight(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass(name, base);
  if (owner == nullptr) return nullptr;
  NativeBinder bind(types, owner);
  bind.constructor<Initialiser>();
  bind.destructor<&destroyLightRecord>();
  return cache.keep(types, owner);
}

TypeDescriptor* declareLightAmbient(Declarations& types) {
  static DeclarerCache cache;
  return declareTypedLight<&initLightAmbientRecord>(types, "light_ambient", cache);
}
TypeDescriptor* declareLightDirectional(Declarations& types) {
  static DeclarerCache cache;
  return declareTypedLight<&initLightDirectionalRecord>(types, "light_directional", cache);
}
TypeDescriptor* declareLightPoint(Declarations& types) {
  static DeclarerCache cache;
  return declareTypedLight<&initLightPointRecord>(types, "light_point", cache);
}
TypeDescriptor* declareLightSpot(Declarations& types) {
  static DeclarerCache cache;
  return declareTypedLight<&initLightSpotRecord>(types, "light_spot", cache);
}

const DeclarerRegistrar lightRegistrar("LIGHT", declareLight);
const DeclarerRegistrar lightAmbientRegistrar("light_ambient", declareLightAmbient);
const DeclarerRegistrar lightDirectionalRegistrar("light_directional", declareLightDirectional);
const DeclarerRegistrar lightPointRegistrar("light_point", declareLightPoint);
const DeclarerRegistrar lightSpotRegistrar("light_spot", declareLightSpot);

}  // namespace

void initLightRecord(LightRecord* light) {
  if (light == nullptr) return;
  initVisobj3d(&light->base);
  // The renderer's defaults for the members; the placement is the object's.
  Light defaults{};
  initLight(defaults);
  light->members = defaults.members;
}

void initLightAmbientRecord(LightRecord* light) { initTyped(light, kLightAmbient); }
void initLightDirectionalRecord(LightRecord* light) { initTyped(light, kLightDirectional); }
void initLightPointRecord(LightRecord* light) { initTyped(light, kLightPoint); }
void initLightSpotRecord(LightRecord* light) { initTyped(light, kLightSpot); }

void destroyLightRecord(LightRecord* light) {
  if (light != nullptr) visobjReleaseMeshComponents(&light->base.base);
}

}  // namespace quarix
