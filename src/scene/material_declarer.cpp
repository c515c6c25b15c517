// The Declarers of the class `material` (members in record order, the
// texture-slot aliases, the render-mode constants and the presets) and of
// the value type `mesh_component`.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "objects/core/object_natives.h"
#include "scene/material_natives.h"

namespace quarix {

namespace {

struct Member {
  const char* name;
  TypeCode code;
};

// In the order of Material; effect's code is made when declaring.
constexpr Member kMaterialMembers[] = {
    {"ambient", kTypeColor},
    {"diffuse", kTypeColor},
    {"specular", kTypeColor},
    {"emissive", kTypeColor},
    {"shininess", kTypeReal32},
    {"transparency", kTypeReal32},
    {"transparent_alpha_ref", kTypeReal32},
    {"texture0", kClassTexture},
    {"texture1", kClassTexture},
    {"texture2", kClassTexture},
    {"texture3", kClassTexture},
    {"effect", kClassEffect},
    {"render_mode", kTypeInt32},
    {"smoothing_group", kTypeInt32},
    {"gouraud_shading", kTypeBool},
    {"lighting", kTypeBool},
    {"zbuffer", kTypeBool},
    {"zwrite_enable", kTypeBool},
    {"backface_culling", kTypeBool},
    {"bilinear_filter", kTypeBool},
    {"trilinear_filter", kTypeBool},
    {"anisotropic_filter", kTypeBool},
    {"normalize_normals", kTypeBool},
    {"additive_color", kTypeBool},
    {"transparent_alpha_channel", kTypeBool},
};

// Other names of texture slots, by their position among the members.
struct SlotAlias {
  const char* name;
  int32_t member;
};
constexpr SlotAlias kSlotAliases[] = {
    {"diffuse_map", 7},  {"diffuse_texture", 7}, {"ambient_map", 8},
    {"ambient_texture", 8}, {"bump_map", 9},     {"bump_texture", 9},
};

struct RenderMode {
  const char* name;
  int32_t value;
};
constexpr RenderMode kRenderModes[] = {
    {"normal", kRenderModeNormal},
    {"wireframe", kRenderModeWireframe},
    {"solid_wireframe", kRenderModeSolidWireframe},
};

TypeDescriptor* declareMaterial(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kClassMaterial);
  if (owner == nullptr) return nullptr;
  const TypeCode record = types.pointerTypeOfCode(owner->code);
  for (const Member& member : kMaterialMembers) {
    // The texture slots are records inside the material; the effect is referred to.
    const TypeCode code = member.code == kClassEffect ? types.pointerTypeOfCode(kClassEffect) : member.code;
    types.declareProperty(owner, member.name, code, nullptr, nullptr);
  }
  for (const SlotAlias& alias : kSlotAliases) types.declareField(owner, alias.name, kClassTexture, {alias.member});
  NativeBinder bind(types, owner);
  bind.constructor<&initMaterialObject>();
  types.declareDestructor(owner, nativeAddress(&objectDestructor));
  bind.global<&assignMaterial>("aS", params(record, record));
  for (const RenderMode& mode : kRenderModes) types.declareConstant(owner, mode.name, kTypeInt32, mode.value);
  // Each program gets presets of its own, shared by all of its scripts.
  for (const MaterialPreset& preset : materialPresets()) {
    const Material* material = makePresetMaterial(preset, owner->code, types.recordLayer());
    if (material != nullptr) types.declareConstant(owner, preset.name, record, static_cast<const void*>(material));
  }
  return cache.keep(types, owner);
}

// The fields by their place in the record (the material, third, has none).
TypeDescriptor* declareMeshComponent(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kTypeMeshComponent);
  if (owner == nullptr) return nullptr;
  types.declareField(owner, "centre", kTypeVec3, {0});
  types.declareField(owner, "native", kTypeVec3, {1});
  types.declareField(owner, "primitive_type", kTypeInt32, {3});
  types.declareField(owner, "vertex_count", kTypeInt32, {4});
  types.declareField(owner, "index_count", kTypeInt32, {5});
  types.declareField(owner, "vertices", types.pointerTypeOfCode(kTypeVertex), {6});
  types.declareField(owner, "indices", types.pointerTypeOfCode(kTypeUint16), {7});
  types.declareField(owner, "bone_weights", types.pointerTypeOfCode(types.pointerTypeOfCode(kTypeBoneWeight)), {8});
  types.declareField(owner, "VBO", kTypeUntypedPointer, {9});
  NativeBinder bind(types);
  bind.global<&meshComponentTypeOf>("typeof");
  bind.global<&meshComponentAssign>("aS");
  return cache.keep(types, owner);
}

const DeclarerRegistrar materialRegistrar("material", declareMaterial);
const DeclarerRegistrar meshComponentRegistrar("mesh_component", declareMeshComponent);

}  // namespace
}  // namespace quarix
