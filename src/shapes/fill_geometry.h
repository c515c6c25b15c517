#pragma once
// Filling a flattened outline: its area, by the fill rule, as triangles in a
// ModelBuilder.

#include <cstdint>

#include "scene3d/model_builder.h"
#include "shapes/path_records.h"

namespace quarix {

// Reserves the process-wide point store the tessellator works on (once);
// the first shape made calls it, and fillPolygon does if none did.
void reserveFillPointStore();

// Triangulates the outline (each move begins a contour) by the fill rule
// (fill_tessellator.h) and adds the triangles to the builder in the colour,
// at z = each point's third value, with texture coordinates stretched over
// the box (minX, minY, width, height); a box without width or height gives
// its coordinate 0. Fewer than two points do nothing. A single convex
// contour that winds once is filled as a fan without the tessellator. 0;
// -1 when nothing could be filled: a point that is not finite, an outline
// for the tessellator of more points than 16-bit positions reach, or a
// failed tessellation (each logged).
int fillPolygon(ModelBuilder& builder, const PathPointList& points, uint8_t fillRule, uint32_t colour,
                const TextureRecord* texture, float minX, float minY, float width, float height);

}  // namespace quarix
