/*
 * Gives materials and texture slots their defaults and copies them byte for byte.
 */
#include "scene3d/records/material.h"

#include <cstring>

namespace quarix {

void initTextureRecord(TextureRecord& record) {
  std::memset(&record, 0, sizeof record);
  record.scale = {1.0f, 1.0f, 1.0f};
}

void initMaterial(Material& material) {
  // This clears the header too, so header values set before the call are lost.
  std::memset(&material, 0, sizeof material);
  material.ambient = 0x333333FF;
  material.diffuse = 0xCCCCCCFF;
  material.specular = 0x000000FF;
  material.emissive = 0x000000FF;
  material.transparentAlphaRef = 1.0f;
  // The memset left each slot's scale at 0, which this raises to 1.
  for (TextureRecord& slot : material.texture) initTextureRecord(slot);
  material.gouraudShading = true;
  material.lighting = true;
  material.zbuffer = true;
  material.zwriteEnable = true;
  material.bilinearFilter = true;
}

void copyTextureRecord(TextureRecord& destination, const TextureRecord& source) {
  // memcpy must not be given overlapping ranges, so copying a record onto itself is skipped.
  if (&destination != &source) std::memcpy(&destination, &source, sizeof destination);
}

void copyMaterial(Material& destination, const Material& source) {
  if (&destination != &source) std::memcpy(&destination, &source, sizeof destination);
}

}  // namespace quarix
