#pragma once
// The outline of a thick stroke: each segment a quad split along its centre
// line, joins on the outer side of each turn, caps at the open ends; the
// triangles go to the builder in the stroke's colour.

#include <cstdint>

#include "scene3d/model_builder.h"
#include "shapes/path_records.h"
#include "shapes/stroke_texcoords.h"

namespace quarix {

struct StrokeStyle {
  int32_t cap;
  int32_t join;
  float miterLimit;
  uint32_t colour;
};

// Strokes `points` at `width` times each point's third value. The caller
// checked the points and prepared the builder's material. False when a
// circle table could not be had (what could be drawn is drawn).
bool strokeThickOutline(ModelBuilder& builder, const PathPointList& points, bool closed, float width,
                        const StrokeStyle& style, StrokeTexCoords& texcoords);

}  // namespace quarix
