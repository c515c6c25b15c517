#pragma once
// The geometry the picture classes build from one atlas slot: the plain
// quad, the fading reflection below it, the crop that covers a rectangle
// without distortion, and the nine-slice frame. Window units, y downwards.

#include <cstdint>

#include "objects/values/value_types.h"

namespace quarix {

struct MeshComponent;

// The slot's texture rectangle: (u0, v0) is the picture's bottom-left.
struct PictureUv {
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 1.0f;
  float v1 = 1.0f;
};

inline constexpr int32_t kQuadVertices = 4;
inline constexpr int32_t kQuadIndices = 6;
inline constexpr int32_t kReflectedVertices = 8;
inline constexpr int32_t kReflectedIndices = 12;
inline constexpr int32_t kSlicerVertices = 16;
inline constexpr int32_t kSlicerIndices = 54;

// The class constants of the cropping classes (vertical values start at 1).
inline constexpr int32_t kAlignLeft = 0;
inline constexpr int32_t kAlignCentre = 1;
inline constexpr int32_t kAlignRight = 2;
inline constexpr int32_t kValignBottom = 1;
inline constexpr int32_t kValignCentre = 2;
inline constexpr int32_t kValignTop = 3;

struct ReflectionSettings {
  int32_t gap = 0;
  int32_t minAlpha = 0;
  int32_t maxAlpha = 255;
  float scale = 1.0f;
};

struct SliceSettings {
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
};

// The inner area of a nine-slice frame: its lower-left corner and a size
// whose height is negative when the area has height (y runs downwards).
struct SlicerContents {
  Vec2 position{0.0f, 0.0f};
  Vec2 size{0.0f, 0.0f};
};

using NativeColorOf = uint32_t (*)(uint32_t colour);

// Vertices 0..3 and indices 0..5 of the component (which must hold them).
void buildPictureQuad(MeshComponent& component, Vec2 size, const PictureUv& uv);
// The quad plus the mirror image below it: 8 vertices, 12 indices.
void buildReflectedPicture(MeshComponent& component, Vec2 size, const PictureUv& uv,
                           const ReflectionSettings& reflection, NativeColorOf nativeColor);
// The part of the texture rectangle that covers `size` without distortion.
PictureUv cropToCover(Vec2 size, Vec2 native, const PictureUv& uv, int32_t align, int32_t valign);
// 16 vertices on a 4 x 4 grid and 54 indices.
SlicerContents buildSlicer(MeshComponent& component, Vec2 size, Vec2 native, const PictureUv& uv,
                           const SliceSettings& slices);

}  // namespace quarix
