/*
 * Decides which batch a builder's next vertices may join: the mode is reduced to points, lines or
 * triangles, and two materials are compared field by field. The builder reuses an open batch only
 * when both match, so a field missing from the comparison lets differing geometry merge under the
 * first batch's material.
 */
#include "scene3d/model_builder_batch.h"

#include "scene3d/records/mesh_component.h"

namespace quarix {
namespace {

// Textures match by pointer, and floats exactly: a NaN in either slot makes it differ even from
// its own copy.
bool sameSlot(const TextureRecord& a, const TextureRecord& b) {
  return a.lodBias == b.lodBias && a.priority == b.priority && !vec3NotEqual(a.translate, b.translate) &&
         !vec3NotEqual(a.rotate, b.rotate) && !vec3NotEqual(a.scale, b.scale) && a.texture == b.texture &&
         a.textureType == b.textureType && a.hasMipmaps == b.hasMipmaps && a.hasBorder == b.hasBorder &&
         a.wrapS == b.wrapS && a.wrapT == b.wrapT && a.wrapR == b.wrapR;
}

}  // namespace

// The builder cuts loops, strips, fans, quads and polygons into separate segments or triangles, so
// mode 3 goes with lines and 7 with triangles.
int32_t batchClassOfMode(int32_t mode) {
  if (mode == 0) return kPrimitivePoints;
  if (mode >= 1 && mode <= 3) return kPrimitiveLines;
  return kPrimitiveTriangles;
}

bool sameBatchMaterial(const Material& a, const Material& b) {
  if (a.ambient != b.ambient || a.diffuse != b.diffuse || a.specular != b.specular || a.emissive != b.emissive ||
      a.shininess != b.shininess || a.transparency != b.transparency ||
      a.transparentAlphaRef != b.transparentAlphaRef) {
    return false;
  }
  for (int unit = 0; unit < kMaterialTextureUnits; ++unit) {
    if (!sameSlot(a.texture[unit], b.texture[unit])) return false;
  }
  return a.renderMode == b.renderMode && a.smoothingGroup == b.smoothingGroup &&
         a.gouraudShading == b.gouraudShading && a.lighting == b.lighting && a.zbuffer == b.zbuffer &&
         a.zwriteEnable == b.zwriteEnable && a.backfaceCulling == b.backfaceCulling &&
         a.bilinearFilter == b.bilinearFilter && a.trilinearFilter == b.trilinearFilter &&
         a.anisotropicFilter == b.anisotropicFilter && a.normalizeNormals == b.normalizeNormals &&
         a.additiveColor == b.additiveColor && a.transparentAlphaChannel == b.transparentAlphaChannel;
}

}  // namespace quarix
