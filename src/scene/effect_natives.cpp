// The effect family's records and the gathering of an effect's parameters.
// The lists are rebuilt from scratch each time, so adding, removing or
// renaming a uniform child shows in the next frame.
#include "scene/effect_natives.h"

#include <algorithm>

#include "objects/core/object_natives.h"
#include "objects/core/script_host.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

EffectShading* shading() { return services().find<EffectShading>(); }

// Whether the class of `code`, or one of its bases, is `wanted`.
bool isOrDerivesFrom(ScriptLayerHost& host, TypeCode code, TypeCode wanted) {
  const TypeDescriptor* descriptor = host.typeDescriptor(code);
  for (int depth = 0; descriptor != nullptr && depth < 64; ++depth) {
    if (descriptor->code == wanted) return true;
    descriptor = descriptor->bases.empty() ? nullptr : descriptor->bases.front();
  }
  return code == wanted;
}

// Instances have classes of their own derived from the one they name, so
// every kind is told by derivation.
EffectChildKind kindOf(ScriptLayerHost& host, TypeCode code) {
  struct KindOfClass {
    TypeCode base;
    EffectChildKind kind;
  };
  static constexpr KindOfClass kKinds[] = {
      {kClassTechnique, EffectChildKind::technique},
      {kClassPass, EffectChildKind::pass},
      {kClassUniform, EffectChildKind::uniform},
      {kClassUniformTexture, EffectChildKind::uniformTexture},
  };
  for (const KindOfClass& entry : kKinds) {
    if (isOrDerivesFrom(host, code, entry.base)) return entry.kind;
  }
  return EffectChildKind::other;
}

// The children of a record of some layer, read through that layer.
class LayerEffectChildren final : public EffectChildren {
public:
  explicit LayerEffectChildren(ScriptLayerHost& host) : host_(host) {}
  std::vector<EffectChild> childrenOf(const void* record) override {
    std::vector<EffectChild> children;
    void* parent = const_cast<void*>(record);
    for (void* child = host_.firstChildOf(parent); child != nullptr; child = host_.nextSiblingOf(child)) {
      const auto* header = static_cast<const ObjectHeaderLayout*>(child);
      children.push_back({child, kindOf(host_, header->type), header->nameRef, objectNameText(child)});
      if (children.size() > kMaxChildren) break;
    }
    return children;
  }

private:
  static constexpr size_t kMaxChildren = 1u << 20;
  ScriptLayerHost& host_;
};

ShaderParameter namedParameter(const EffectChild& child, int32_t kind) {
  ShaderParameter parameter;
  parameter.kind = kind;
  parameter.nameId = child.nameId;
  parameter.name = child.name;
  return parameter;
}

ShaderParameter uniformParameter(const EffectChild& child) {
  const auto* uniform = static_cast<const UniformRecord*>(child.record);
  ShaderParameter parameter = namedParameter(child, uniform->quarixType);
  parameter.reg = static_cast<int16_t>(uniform->reg);
  parameter.regCount = static_cast<int16_t>(uniform->regCount);
  const int32_t count = uniform->quarixType;
  if (count >= kParameterFloat1 && count <= kParameterFloat4 && uniform->data != nullptr) {
    std::copy_n(uniform->data, count, parameter.values);
  }
  return parameter;
}

ShaderParameter textureParameter(const EffectChild& child) {
  const auto* uniform = static_cast<const UniformTextureRecord*>(child.record);
  ShaderParameter parameter = namedParameter(child, kParameterTexture);
  parameter.texture = uniform->texture != nullptr ? uniform->texture->texture : nullptr;
  return parameter;
}

// The first pass among the technique's children; a second one is never used.
void handOverPassTexts(Shader& shader, const void* technique, EffectChildren& tree) {
  for (const EffectChild& child : tree.childrenOf(technique)) {
    if (child.kind != EffectChildKind::pass) continue;
    const auto* pass = static_cast<const PassRecord*>(child.record);
    shader.setVertexSource(toUtf8OrEmpty(pass->vertexProgram));
    shader.setFragmentSource(toUtf8OrEmpty(pass->fragmentProgram));
    return;
  }
}

void handOverTechnique(Shader& shader, const EffectChild& child, EffectChildren& tree, ShadingRenderer renderer) {
  const auto* technique = static_cast<const TechniqueRecord*>(child.record);
  const bool passTexts = (technique->profile == kProfileGlsl && renderer == ShadingRenderer::openGl) ||
                         (technique->profile == kProfileHlsl && renderer == ShadingRenderer::direct3d9);
  if (passTexts) {
    handOverPassTexts(shader, child.record, tree);
  } else if (technique->profile == kProfileFx10 && renderer == ShadingRenderer::direct3d10) {
    shader.setFragmentSource(toUtf8OrEmpty(technique->fxProgram));
  }
}

}  // namespace

void initEffect(EffectRecord* effect) {
  if (effect == nullptr) return;
  EffectShading* source = shading();
  effect->shader = source != nullptr ? source->createShader() : nullptr;
}

void initTechnique(TechniqueRecord* technique) {
  if (technique == nullptr) return;
  technique->profile = 0;
  technique->fxProgram = nullptr;
  technique->dirty = false;
}

void initPass(PassRecord* pass) {
  if (pass == nullptr) return;
  pass->vertexProgram = pass->fragmentProgram = pass->geometryProgram = nullptr;
  pass->dirty = false;
}

void initUniform(UniformRecord* uniform) {
  if (uniform == nullptr) return;
  uniform->reg = uniform->regCount = uniform->quarixType = 0;
  uniform->data = nullptr;
}

namespace {

template <typename Record>
void initFloats(Record* uniform, int32_t count, float* data) {
  if (uniform == nullptr) return;
  initUniform(&uniform->base);
  uniform->base.quarixType = uniform->base.regCount = count;
  std::fill_n(data, count, 0.0f);
  uniform->base.data = data;
}

}  // namespace

void initUniformFloat(UniformFloatRecord* uniform) {
  if (uniform != nullptr) initFloats(uniform, 1, &uniform->data);
}
void initUniformFloat2(UniformFloat2Record* uniform) {
  if (uniform != nullptr) initFloats(uniform, 2, &uniform->data.x);
}
void initUniformFloat3(UniformFloat3Record* uniform) {
  if (uniform != nullptr) initFloats(uniform, 3, &uniform->data.x);
}
void initUniformFloat4(UniformFloat4Record* uniform) {
  if (uniform != nullptr) initFloats(uniform, 4, &uniform->data.x);
}

void initUniformTexture(UniformTextureRecord* uniform) {
  if (uniform != nullptr) uniform->texture = nullptr;
}

void techniqueOnSetDirty(TechniqueRecord* technique) {
  if (technique != nullptr) technique->dirty = true;
}

void passOnSetDirty(PassRecord* pass) {
  if (pass != nullptr) pass->dirty = true;
}

void collectEffectParameters(Shader& shader, const void* effect, EffectChildren& tree, ShadingRenderer renderer) {
  shader.vertexParameters.clear();
  shader.fragmentParameters.clear();
  shader.textureParameters.clear();
  for (const EffectChild& child : tree.childrenOf(effect)) {
    switch (child.kind) {
      case EffectChildKind::technique: handOverTechnique(shader, child, tree, renderer); break;
      case EffectChildKind::uniform: {
        const ShaderParameter parameter = uniformParameter(child);
        shader.vertexParameters.push_back(parameter);
        shader.fragmentParameters.push_back(parameter);
        break;
      }
      case EffectChildKind::uniformTexture: shader.textureParameters.push_back(textureParameter(child)); break;
      case EffectChildKind::pass:
      case EffectChildKind::other: break;
    }
  }
}

void collectEffectParameters(EffectRecord* effect) {
  if (effect == nullptr || effect->shader == nullptr) return;
  ScriptLayerHost* host = layerHostOf(static_cast<ObjectHeaderLayout*>(static_cast<void*>(effect))->layer);
  if (host == nullptr) return;
  LayerEffectChildren tree(*host);
  EffectShading* source = shading();
  collectEffectParameters(*effect->shader, effect, tree,
                          source != nullptr ? source->activeRenderer() : ShadingRenderer::none);
}

}  // namespace quarix
