#pragma once
// The state cache's dirty flags, in their fixed order: one per cached
// setting, eleven per material texture unit.

#include <cstdint>

namespace quarix {

enum DirtyFlag : int32_t {
  kDirtyClearColor,
  kDirtyAmbientColor,
  kDirtyTint,
  kDirtyFog,
  kDirtyViewport,
  kDirtyProjection,
  kDirtyView,
  kDirtyWorld,
  kDirtyMaterial,
  kDirtyMaterialAmbient,
  kDirtyMaterialDiffuse,
  kDirtyMaterialEmissive,
  kDirtyMaterialSpecular,
  kDirtyMaterialShininess,
  kDirtyMaterialTransparency,
  kDirtyMaterialAlphaRef,
  kDirtyFirstUnit,
  kDirtyEffect = kDirtyFirstUnit + 4 * 11,
  kDirtyRenderMode,
  kDirtyGouraudShading,
  kDirtyLighting,
  kDirtyZBuffer,
  kDirtyZWriteEnable,
  kDirtyBackfaceCulling,
  kDirtyBilinearFilter,
  kDirtyTrilinearFilter,
  kDirtyAnisotropicFilter,
  kDirtyNormalizeNormals,
  kDirtyAdditiveColor,
  kDirtyTransparentAlphaChannel,
  kDirtyBlendMode,
  kDirtyFlagCount,
};
static_assert(kDirtyFlagCount == 74);

// The flags of one texture unit, after its unit flag.
enum UnitDirtyFlag : int32_t {
  kUnitAny,
  kUnitLodBias,
  kUnitPriority,
  kUnitTransform,
  kUnitTexture,
  kUnitTextureType,
  kUnitMipmaps,
  kUnitBorder,
  kUnitWrapS,
  kUnitWrapT,
  kUnitWrapR,
  kUnitFlagCount,
};
static_assert(kUnitFlagCount == 11);

constexpr int32_t unitDirtyFlag(int32_t unit, UnitDirtyFlag which) {
  return kDirtyFirstUnit + unit * kUnitFlagCount + which;
}

}  // namespace quarix
