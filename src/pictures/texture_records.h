#pragma once
// The records of the texture classes: TEXTURE itself is the material's
// texture slot (scene3d/records/material.h); the derived classes add their
// members after it, in declaration order.

#include <cstddef>
#include <cstdint>

#include "objects/values/value_types.h"
#include "pictures/picture_records.h"
#include "scene3d/records/material.h"
#include "script/script_string.h"

namespace quarix {

struct AtlasSlot;

// Values of `TextureRecord::textureType`.
inline constexpr int32_t kTexturePlain = 0;
inline constexpr int32_t kTexture1d = 1;
inline constexpr int32_t kTexture2d = 2;
inline constexpr int32_t kTexture3d = 3;

static_assert(sizeof(TextureRecord) == 112);

struct Texture1dRecord {
  TextureRecord base;
  float size;              // "size"
  ScriptString* filename;  // "filename"
};
static_assert(sizeof(Texture1dRecord) == 128);

struct Texture2dRecord {
  TextureRecord base;
  Vec2 size;               // "size"
  ScriptString* filename;  // "filename"
  AtlasSlot* slot;         // "TEXTURE_CACHE_ENTRY": a dedicated page, owned
};
static_assert(offsetof(Texture2dRecord, filename) == 120);
static_assert(sizeof(Texture2dRecord) == 136);

struct Texture3dRecord {
  TextureRecord base;
  Vec3 size;               // "size"
  ScriptString* filename;  // "filename"
};
static_assert(offsetof(Texture3dRecord, filename) == 128);
static_assert(sizeof(Texture3dRecord) == 136);

// A picture no larger than 120 x 120.
inline constexpr int32_t kThumbnailSide = 120;

struct ThumbnailRecord {
  ImageRecord base;
  Vec2 preferred;  // "preferred": kept for scripts
};
static_assert(sizeof(ThumbnailRecord) == 472);

}  // namespace quarix
