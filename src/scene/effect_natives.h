#pragma once
// Initialisers and change routines of the effect family, and the gathering
// of an effect's parameters from its children before an object using it is
// drawn.

#include <vector>

#include "scene/effect_records.h"
#include "scene/effect_shading.h"

namespace quarix {

void initEffect(EffectRecord* effect);
void initTechnique(TechniqueRecord* technique);
void initPass(PassRecord* pass);
void initUniform(UniformRecord* uniform);
void initUniformFloat(UniformFloatRecord* uniform);
void initUniformFloat2(UniformFloat2Record* uniform);
void initUniformFloat3(UniformFloat3Record* uniform);
void initUniformFloat4(UniformFloat4Record* uniform);
void initUniformTexture(UniformTextureRecord* uniform);

void techniqueOnSetDirty(TechniqueRecord* technique);
void passOnSetDirty(PassRecord* pass);

// What a child of an effect (or of a technique) is to the gathering.
enum class EffectChildKind { other, technique, pass, uniform, uniformTexture };

// One child, with its name text ("(null)" when unnamed) for the records.
struct EffectChild {
  const void* record;
  EffectChildKind kind;
  int32_t nameId;
  std::string name;
};

// The tree the gathering reads: the children of a record in child order.
class EffectChildren {
public:
  virtual ~EffectChildren() = default;
  virtual std::vector<EffectChild> childrenOf(const void* record) = 0;
};

// Rebuilds the shader's three parameter lists from the effect's children
// and hands it the program texts of the technique matching `renderer`.
void collectEffectParameters(Shader& shader, const void* effect, EffectChildren& tree, ShadingRenderer renderer);

// The render walk's call: the effect's own layer is the tree, the installed
// EffectShading names the renderer. An effect without a shader is left alone.
void collectEffectParameters(EffectRecord* effect);

}  // namespace quarix
