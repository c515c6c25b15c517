#pragma once
// The records of the drawable classes, shared by their declarers and by the
// natives, the render walk and the hit test. Each record embeds its base
// record whole, as the code generator lays out a derived class.

#include <cstddef>
#include <cstdint>

#include "objects/values/value_types.h"
#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

struct MeshComponent;
struct VisobjRecord;

// The hooks a derived class installs in its record.
using VisobjRenderCallback = int32_t (*)(VisobjRecord* object);
using VisobjHitCallback = bool (*)(VisobjRecord* object, const Vec2* point);
using VisobjSetVisibleCallback = void (*)(VisobjRecord* object);


struct VisobjRecord {
  ObjectHeaderLayout header;
  bool visible;                                // "visible"
  bool culled;                                 // "culled"
  uint32_t tint;                               // "tint"
  int32_t blendmode;                           // "blendmode"
  Mat4 projectionMatrix;                 // "projection_matrix"
  Mat4 viewMatrix;                       // "view_matrix"
  Mat4 worldMatrix;                      // "world_matrix"
  int32_t meshComponentCount;                  // "mesh_component_count"
  MeshComponent** meshComponents;              // "mesh_components"
  bool ownsMeshComponents;                     // "i_own_mesh_components"
  VisobjRenderCallback renderCallback;         // "RENDER_CALLBACK"
  VisobjHitCallback hitCallback;               // "HIT_CALLBACK"
  VisobjSetVisibleCallback setVisibleCallback; // "SET_VISIBLE_CALLBACK"
  void* material;                              // "material"
  void* effect;                                // "effect"
  bool calculatedVisibility;                   // "CALCULATED_VISIBILITY"
  uint32_t calculatedTint;                     // "CALCULATED_TINT"
  void* calculatedEffect;                      // "CALCULATED_EFFECT"
  bool dirty;                                  // "dirty"
  int32_t hitDetectionMode;                    // "hit_detection_mode"
  void* materials;                             // "materials"
};
static_assert(offsetof(VisobjRecord, visible) == 24);
static_assert(offsetof(VisobjRecord, tint) == 28);
static_assert(offsetof(VisobjRecord, projectionMatrix) == 36);
static_assert(offsetof(VisobjRecord, meshComponentCount) == 240);
static_assert(offsetof(VisobjRecord, meshComponents) == 248);
static_assert(offsetof(VisobjRecord, calculatedVisibility) == 304);
static_assert(offsetof(VisobjRecord, hitDetectionMode) == 324);
static_assert(sizeof(VisobjRecord) == 336);

struct Visobj2dRecord {
  VisobjRecord base;
  Vec2 size;        // "size"
  Vec2 native;      // "native"
  Vec2 position;    // "position"
  Vec2 scale;       // "scale"
  Vec2 origin;      // "origin"
  Vec2 skew;        // "skew"
  float angle;            // "angle", degrees
  float margin;           // "margin"
  int32_t flags;          // "flags"
  float minX, maxX, minY, maxY;
  uint8_t colorMask;      // "color_mask"
  bool queryInert;        // "query_inert"
  void* clipObject;       // "clip_object"
};
static_assert(offsetof(Visobj2dRecord, size) == 336);
static_assert(offsetof(Visobj2dRecord, minX) == 396);
static_assert(offsetof(Visobj2dRecord, clipObject) == 416);
static_assert(sizeof(Visobj2dRecord) == 424);

struct Visobj3dRecord {
  VisobjRecord base;
  Vec3 size;          // "size"
  Vec3 native;        // "native"
  Vec3 position;      // "position"
  Vec3 scale;         // "scale"
  Vec3 origin;        // "origin"
  Vec3 rotation;      // "rotation"
  Quat orientation;   // "orientation"
  Vec3 velocity;      // "velocity"
  int32_t flags;            // "flags"
  float minX, maxX, minY, maxY, minZ, maxZ;
};
static_assert(offsetof(Visobj3dRecord, orientation) == 408);
static_assert(sizeof(Visobj3dRecord) == 464);

struct VisobjCameraRecord {
  Visobj2dRecord base;
  Vec3 eye;           // "eye"
  Vec3 up;            // "up"
  Vec3 lookAt;        // "look_at"
  Quat orientation;   // "orientation"
  float frustumNear;        // "frustum_near"
  float frustumFar;         // "frustum_far"
  float fov;                // "fov", degrees
  void* world;              // "world"
  int32_t colorMask;        // "color_mask": bit 1 red, 2 green, 4 blue, 8 alpha
  bool isIsometric;         // "is_isometric"
};
static_assert(offsetof(VisobjCameraRecord, world) == 488);
static_assert(sizeof(VisobjCameraRecord) == 504);

struct VisobjCameraAnd3dRecord {
  VisobjCameraRecord base;
  Vec3 native;        // "native"
  Vec3 rotate;        // "rotate"
  Vec3 scale;         // "SCALE"
  Quat orientation;   // "orientation"
};
static_assert(sizeof(VisobjCameraAnd3dRecord) == 560);

// "group": a plain 2-D container.
struct GroupRecord {
  Visobj2dRecord base;
  bool isPrivate;           // "is_private"
  bool isFlattened;         // "is_flattened"
};
static_assert(sizeof(GroupRecord) == 432);

// "layer": a visual object that runs another program as a contained layer.
struct LayerRecord {
  Visobj2dRecord base;
  ScriptString* filename;   // "filename"
  int32_t state;            // "state": 1 playing, 2 stopped
  bool active;              // "active"
  bool async;               // "async": kept for scripts, loading is synchronous
  void* containedLayer;     // "CONTAINED_LAYER"
};
static_assert(offsetof(LayerRecord, filename) == 424);
static_assert(offsetof(LayerRecord, containedLayer) == 440);
static_assert(sizeof(LayerRecord) == 448);

}  // namespace quarix
