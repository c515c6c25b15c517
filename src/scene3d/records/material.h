#pragma once
// The material and texture-slot records of the 3-D scene, laid out in the
// member order of the script classes `material` and `TEXTURE`, so that
// scripts, natives and the renderers share one record.

#include <cstdint>

#include "script/record_layouts.h"
#include "objects/values/value_types.h"

namespace quarix {

class Texture;

// Values of `Material::renderMode`.
enum MaterialRenderMode : int32_t {
  kRenderModeNormal = 0,
  kRenderModeWireframe = 1,
  kRenderModeSolidWireframe = 2,
};

// The script class TEXTURE: how a material sees one texture.
struct TextureRecord {
  ObjectHeaderLayout header;
  float lodBias;
  float priority;
  Vec3 translate;
  Vec3 rotate;
  Vec3 scale;
  Vec4 extent;        // "EXTENT": the picture's rectangle in its page (u0, v0, u1, v1)
  Texture* texture;   // "TEXTURE": the renderer texture; null means untextured
  int32_t textureType;
  bool hasMipmaps;
  bool hasBorder;
  bool deferLoading;
  bool wrapS;
  bool wrapT;
  bool wrapR;
};

inline constexpr int kMaterialTextureUnits = 4;

// The script class `material`.
struct Material {
  ObjectHeaderLayout header;
  uint32_t ambient;
  uint32_t diffuse;
  uint32_t specular;
  uint32_t emissive;
  float shininess;
  float transparency;
  float transparentAlphaRef;
  TextureRecord texture[kMaterialTextureUnits];
  void* effect;  // an `effect` object or null
  int32_t renderMode;
  int32_t smoothingGroup;
  bool gouraudShading;
  bool lighting;
  bool zbuffer;
  bool zwriteEnable;
  bool backfaceCulling;
  bool bilinearFilter;
  bool trilinearFilter;
  bool anisotropicFilter;
  bool normalizeNormals;
  bool additiveColor;
  bool transparentAlphaChannel;
};

static_assert(sizeof(ObjectHeaderLayout) == 24);
static_assert(offsetof(TextureRecord, lodBias) == 24);
static_assert(offsetof(TextureRecord, extent) == 68);
static_assert(offsetof(TextureRecord, texture) == 88);
static_assert(offsetof(TextureRecord, textureType) == 96);
static_assert(offsetof(TextureRecord, wrapR) == 105);
static_assert(offsetof(Material, ambient) == 24);
static_assert(offsetof(Material, texture) == 56);

// The defaults of a texture slot: everything zero or none except scale 1.
void initTextureRecord(TextureRecord& record);
// Zeroes the record and fills every field with its default.
void initMaterial(Material& material);
// A material is a value: every field is copied, pointers are shared.
void copyTextureRecord(TextureRecord& destination, const TextureRecord& source);
void copyMaterial(Material& destination, const Material& source);

}  // namespace quarix
