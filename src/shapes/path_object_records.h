#pragma once
// The records of the script classes path_2d and path_3d, in their members'
// declaration order after the visual object's own (the code generator lays
// a derived class out the same way). `shape` derives from path_2d.

#include <cstddef>
#include <cstdint>

#include "scene/visobj_records.h"
#include "shapes/path_records.h"

namespace quarix {

struct Path2dRecord {
  Visobj2dRecord base;
  uint32_t strokeColor;          // "stroke_color"
  PathCommandList* commands;     // "COMPONENTS"
  Vec2 offset;                   // "offset": kept for scripts
  float length;                  // "length"
  float mass;                    // "mass": kept for scripts
  float currentStrokeWidth;      // "CURRENT_STROKE_WIDTH"
  float tolerance;               // "tolerance"
  bool closed;                   // "closed"
  PathPointList* points;         // "POINTS"
};
static_assert(offsetof(Path2dRecord, strokeColor) == 424);
static_assert(offsetof(Path2dRecord, commands) == 432);
static_assert(offsetof(Path2dRecord, closed) == 464);
static_assert(offsetof(Path2dRecord, points) == 472);
static_assert(sizeof(Path2dRecord) == 480);

struct Path3dRecord {
  Visobj3dRecord base;
  uint32_t strokeColor;          // "stroke_color"
  PathCommandList* commands;     // "COMPONENTS"
  Vec2 offset;                   // "offset"
  float length;                  // "length"
  float mass;                    // "mass"
  float tolerance;               // "tolerance"
  bool closed;                   // "closed"
  PathPointList* points;         // "POINTS"
};
static_assert(offsetof(Path3dRecord, strokeColor) == 464);
static_assert(offsetof(Path3dRecord, commands) == 472);
static_assert(offsetof(Path3dRecord, points) == 504);
static_assert(sizeof(Path3dRecord) == 512);

}  // namespace quarix
