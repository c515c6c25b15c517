/*
 * Fills and copies Material and MeshComponent records for the script classes. The header is the
 * delicate part: the constructor and the assignment save header fields and put them back, while
 * makePresetMaterial starts from a new block and writes type, layer and name itself. The
 * mesh_component assignment is a plain copy once both operands are known to be present.
 */
#include "scene/material_natives.h"

#include "objects/core/object_natives.h"
#include "objects/values/value_types.h"
#include "scene3d/mesh_components.h"
#include "support/log.h"
#include "support/memory.h"

namespace quarix {

void initMaterialObject(Material* material) {
  if (material == nullptr) return;
  const ObjectHeaderLayout header = material->header;
  initMaterial(*material);
  material->header = header;
}

void assignMaterial(Material* target, const Material* source) {
  if (target == nullptr || source == nullptr) {
    logPrintf(kLogWarning, "material assignment: no %s record", target == nullptr ? "target" : "source");
    return;
  }
  void* const layer = target->header.layer;
  const int32_t type = target->header.type;
  copyMaterial(*target, *source);
  target->header.layer = layer;
  target->header.type = type;
}

Material* makePresetMaterial(const MaterialPreset& preset, int32_t type, void* layer) {
  auto* material = static_cast<Material*>(gcMallocUncollectable(sizeof(Material)));
  if (material == nullptr) {
    logPrintf(kLogError, "material preset %s: out of memory", preset.name);
    return nullptr;
  }
  // The defaults go in first, so that the header fields, the name and the preset's values written
  // afterwards are not overwritten by them.
  initMaterial(*material);
  material->header.type = type;
  material->header.layer = layer;
  setObjectName(material, preset.name);
  applyMaterialPreset(*material, preset);
  return material;
}

ScriptString* meshComponentTypeOf(const MeshComponent*) { return scriptStringFromStdString("mesh_component"); }

void meshComponentAssign(MeshComponent* target, const MeshComponent* source) {
  if (!operandsPresent("aS", target, source)) return;
  copyMeshComponent(*target, *source);
}

}  // namespace quarix
