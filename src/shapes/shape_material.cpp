/*
 * Prepares the builder's current material for flat drawing; the material is edited in place, so
 * materialChanged has to tell the builder about it.
 */
#include "shapes/shape_material.h"

namespace quarix {

void prepareShapeMaterial(ModelBuilder& builder, const TextureRecord* texture) {
  Material& material = builder.currentMaterial;
  material.lighting = false;
  material.zbuffer = false;
  material.zwriteEnable = false;
  material.backfaceCulling = false;
  material.normalizeNormals = false;
  material.texture[0].texture = texture != nullptr ? texture->texture : nullptr;
  material.smoothingGroup += 1;
  builder.materialChanged = true;
}

}  // namespace quarix
