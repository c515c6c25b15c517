#pragma once
// The records of the picture classes, in the member order of their
// declarers: each embeds its base record whole, as the code generator lays
// out a derived class.

#include <cstddef>
#include <cstdint>

#include "objects/values/value_types.h"
#include "scene/visobj_records.h"
#include "script/script_string.h"

namespace quarix {

struct AlphaHitMask;

// Values of `ImageRecord::state`.
inline constexpr int32_t kPictureStateNew = 0;
inline constexpr int32_t kPictureStateWaiting = 1;
inline constexpr int32_t kPictureStateShown = 2;

struct ImageRecord {
  Visobj2dRecord base;
  ScriptString* filename;  // "filename"
  int32_t state;           // "state"
  uint32_t loadingTicks;   // "LOADING_TICKS"
  int32_t maxWidth;        // "max_width"
  int32_t maxHeight;       // "max_height"
  bool deferLoading;       // "defer_loading"
  bool async;              // "async"
  bool isAlphaTested;      // "is_alpha_tested"
  bool hasMipmaps;         // "has_mipmaps"
  bool hitMaskDirty;       // "hit_mask_dirty"
  AlphaHitMask* hitMask;   // "hit_mask": owned
};
static_assert(offsetof(ImageRecord, filename) == 424);
static_assert(offsetof(ImageRecord, hitMask) == 456);
static_assert(sizeof(ImageRecord) == 464);

struct PictureReflection {
  int32_t gap;            // "gap"
  int32_t minAlpha;       // "min_alpha"
  int32_t maxAlpha;       // "max_alpha"
  float reflectionScale;  // "reflection_scale"
};

struct PictureAlignment {
  int32_t valign;  // "valign"
  int32_t align;   // "align"
};

struct ImageReflectedRecord {
  ImageRecord base;
  PictureReflection reflection;
};
static_assert(sizeof(ImageReflectedRecord) == 480);

struct ImageRectRecord {
  ImageRecord base;
  PictureAlignment alignment;
};
static_assert(sizeof(ImageRectRecord) == 472);

struct ImageRectReflectedRecord {
  ImageRecord base;
  PictureReflection reflection;
  PictureAlignment alignment;
};
static_assert(sizeof(ImageRectReflectedRecord) == 488);

struct ImageSlicerRecord {
  ImageRecord base;
  int32_t sliceLeft;        // "slice_left"
  int32_t sliceRight;       // "slice_right"
  int32_t sliceTop;         // "slice_top"
  int32_t sliceBottom;      // "slice_bottom"
  Vec2 contentsPosition;    // "contents_position"
  Vec2 contentsSize;        // "contents_size"
};
static_assert(sizeof(ImageSlicerRecord) == 496);

}  // namespace quarix
