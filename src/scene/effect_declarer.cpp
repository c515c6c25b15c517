// The Declarers of the effect family. Member tables are in declaration
// order: the compiled records follow the structs of effect_records.h.
#include <span>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/effect_declarer.h"
#include "scene/effect_natives.h"

namespace quarix {

namespace {

const DeclarerRegistrar effectRegistrar("effect", declareEffect);
const DeclarerRegistrar passRegistrar("pass", declarePass);
const DeclarerRegistrar techniqueRegistrar("technique", declareTechnique);
const DeclarerRegistrar uniformRegistrar("UNIFORM", declareUniform);
const DeclarerRegistrar uniformFloatRegistrar("uniform_float", declareUniformFloat);
const DeclarerRegistrar uniformFloat2Registrar("uniform_float2", declareUniformFloat2);
const DeclarerRegistrar uniformFloat3Registrar("uniform_float3", declareUniformFloat3);
const DeclarerRegistrar uniformFloat4Registrar("uniform_float4", declareUniformFloat4);
const DeclarerRegistrar uniformTextureRegistrar("uniform_texture", declareUniformTexture);

struct Member {
  const char* name;
  TypeCode code;
  void* onSet;
};

const Member kTechniqueMembers[] = {
    {"profile", kTypeInt32, NativeBinder::onSet<&techniqueOnSetDirty>()},
    {"fx_program", kTypeString, NativeBinder::onSet<&techniqueOnSetDirty>()},
    {"DIRTY", kTypeBool, nullptr},
};

const Member kPassMembers[] = {
    {"vertex_program", kTypeString, NativeBinder::onSet<&passOnSetDirty>()},
    {"fragment_program", kTypeString, NativeBinder::onSet<&passOnSetDirty>()},
    {"geometry_program", kTypeString, NativeBinder::onSet<&passOnSetDirty>()},
    {"DIRTY", kTypeBool, nullptr},
};

const Member kUniformMembers[] = {
    {"reg", kTypeInt32, nullptr},
    {"reg_count", kTypeInt32, nullptr},
    {"QuarixType", kTypeInt32, nullptr},
    {"DATAP", kTypeNone, nullptr},  // a pointer to real32, made by the declarer
};

struct Profile {
  const char* name;
  int32_t value;
};

// In declaration order.
constexpr Profile kProfiles[] = {
    {"arb", kProfileArb}, {"asm", kProfileAsm}, {"glsl", kProfileGlsl}, {"hlsl", kProfileHlsl}, {"fx10", kProfileFx10},
};

constexpr const char* kComponentNames[] = {"x", "y", "z", "w"};

void declareMembers(Declarations& types, TypeDescriptor* owner, std::span<const Member> members) {
  for (const Member& member : members) {
    const TypeCode code = member.code == kTypeNone ? types.pointerTypeOfCode(kTypeReal32) : member.code;
    types.declareProperty(owner, member.name, code, member.onSet, nullptr);
  }
}

TypeDescriptor* builtin(Declarations& types, TypeCode code) { return types.typeDescriptor(code); }

// uniform_float .. uniform_float4: `data` of `count` floats, with
// component aliases from two on.
template <auto Initialiser>
TypeDescriptor* floatUniform(Declarations& types, const char* name, TypeCode dataCode, int32_t count) {
  TypeDescriptor* uniform = declareUniform(types);
  if (uniform == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass(name, uniform);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "data", dataCode, nullptr, nullptr);
  for (int32_t i = 0; count > 1 && i < count; ++i) types.declareField(owner, kComponentNames[i], kTypeReal32, {0, i});
  NativeBinder(types, owner).constructor<Initialiser>();
  return owner;
}

}  // namespace

TypeDescriptor* declareEffect(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtin(types, kClassEffect);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "SHADER", kTypeUntypedPointer, nullptr, nullptr);
  NativeBinder(types, owner).constructor<&initEffect>();
  return cache.keep(types, owner);
}

TypeDescriptor* declareTechnique(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtin(types, kClassTechnique);
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kTechniqueMembers);
  for (const Profile& profile : kProfiles) types.declareConstant(owner, profile.name, kTypeInt32, profile.value);
  NativeBinder(types, owner).constructor<&initTechnique>();
  return cache.keep(types, owner);
}

TypeDescriptor* declarePass(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtin(types, kClassPass);
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kPassMembers);
  NativeBinder(types, owner).constructor<&initPass>();
  return cache.keep(types, owner);
}

TypeDescriptor* declareUniform(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtin(types, kClassUniform);
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kUniformMembers);
  NativeBinder(types, owner).constructor<&initUniform>();
  return cache.keep(types, owner);
}

TypeDescriptor* declareUniformFloat(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  return cache.keep(types, floatUniform<&initUniformFloat>(types, "uniform_float", kTypeReal32, 1));
}

TypeDescriptor* declareUniformFloat2(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  return cache.keep(types, floatUniform<&initUniformFloat2>(types, "uniform_float2", kTypeVec2, 2));
}

TypeDescriptor* declareUniformFloat3(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  return cache.keep(types, floatUniform<&initUniformFloat3>(types, "uniform_float3", kTypeVec3, 3));
}

TypeDescriptor* declareUniformFloat4(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  return cache.keep(types, floatUniform<&initUniformFloat4>(types, "uniform_float4", kTypeVec4, 4));
}

TypeDescriptor* declareUniformTexture(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtin(types, kClassUniformTexture);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "texture", types.pointerTypeOfCode(kClassTexture), nullptr, nullptr);
  NativeBinder(types, owner).constructor<&initUniformTexture>();
  return cache.keep(types, owner);
}

}  // namespace quarix
