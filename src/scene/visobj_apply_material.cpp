// visobjApplyMaterial: an object's material reaches the component about to
// be drawn.
#include "objects/core/map_support.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"

namespace quarix {

namespace {

// Entry `index` of the per-component map when there is one, else the
// object's material; null for none.
const Material* materialFor(const VisobjRecord& object, int32_t index) {
  if (object.materials == nullptr) return static_cast<const Material*>(object.material);
  const MapCell* cell = findCell(static_cast<const MapHandle*>(object.materials), index);
  return cell != nullptr ? static_cast<const Material*>(cell->pointer) : nullptr;
}

// What an object's material decides; the component keeps its smoothing
// group, depth switches, filters, additive colour and alpha-channel switch.
// Out of line: most objects have no material, and their draws need not pay
// for this copy's registers.
[[gnu::noinline]] void copyObjectMaterial(Material& target, const Material& source) {
  target.ambient = source.ambient;
  target.diffuse = source.diffuse;
  target.specular = source.specular;
  target.emissive = source.emissive;
  target.shininess = source.shininess;
  target.transparency = source.transparency;
  target.transparentAlphaRef = source.transparentAlphaRef;
  for (int unit = 0; unit < kMaterialTextureUnits; ++unit) copyTextureRecord(target.texture[unit], source.texture[unit]);
  target.renderMode = source.renderMode;
  target.gouraudShading = source.gouraudShading;
  target.lighting = source.lighting;
  target.backfaceCulling = source.backfaceCulling;
  target.normalizeNormals = source.normalizeNormals;
}

}  // namespace

void visobjApplyMaterial(VisobjRecord* object, int32_t index) {
  if (object == nullptr || object->meshComponents == nullptr || index < 0 || index >= object->meshComponentCount) {
    return;
  }
  MeshComponent* component = object->meshComponents[index];
  if (component == nullptr) return;
  if (const Material* material = materialFor(*object, index)) copyObjectMaterial(component->material, *material);
  component->material.effect = object->calculatedEffect;
}

}  // namespace quarix
