#pragma once
// The record of the script class `shape`, in its members' declaration order
// after path_2d's own.

#include <cstddef>
#include <cstdint>

#include "scene3d/records/material.h"
#include "script/script_string.h"
#include "shapes/path_dashes.h"
#include "shapes/path_object_records.h"

namespace quarix {

class Model;
class ModelBuilder;

struct ShapeRecord {
  Path2dRecord base;
  ScriptString* filename;        // "filename": a shape file or a model file to show
  Model* model;                  // "MODEL": what the file gave; never owned
  TextureRecord* strokeTexture;  // "stroke_texture"
  TextureRecord* fillTexture;    // "fill_texture"
  Vec2 pointScale;               // "I_SCALE": what rescale_points scales the points by
  uint32_t fillColor;            // "fill_color"
  uint32_t outlineColor;         // "outline_color"
  int32_t strokeCap;             // "stroke_cap"
  int32_t strokeJoin;            // "stroke_join"
  int32_t fillRule;              // "fill_rule": its low byte is the rule
  int32_t strokeType;            // "stroke_type"
  float strokeWidth;             // "stroke_width"
  float miterLimit;              // "miter_limit"
  float outlineWidth;            // "outline_width"
  float dashOffset;              // "dash_offset"
  bool filled;                   // "filled"
  bool rescalePoints;            // "rescale_points"
  bool outlines;                 // "outlines"
  bool editing;                  // "EDITING"
  DashList* dashes;              // "DASHES"
  // "MODELBUILDER": the geometry drawn, owned; a shape file's model is this
  // builder too, so that every rebuild and the destructor free it.
  ModelBuilder* builder;
};
static_assert(offsetof(ShapeRecord, filename) == 480);
static_assert(offsetof(ShapeRecord, pointScale) == 512);
static_assert(offsetof(ShapeRecord, fillColor) == 520);
static_assert(offsetof(ShapeRecord, dashOffset) == 556);
static_assert(offsetof(ShapeRecord, filled) == 560);
static_assert(offsetof(ShapeRecord, editing) == 563);
static_assert(offsetof(ShapeRecord, dashes) == 568);
static_assert(sizeof(ShapeRecord) == 584);

}  // namespace quarix
