#pragma once
// Stroking a flattened outline: a line strip for widths up to 1, else
// triangles with caps, joins, a width per point and texture coordinates
// along the path, all added to a ModelBuilder.

#include <cstdint>

#include "scene3d/model_builder.h"
#include "shapes/path_records.h"

namespace quarix {

enum StrokeCap : int32_t { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };
enum StrokeJoin : int32_t { kJoinBevel = 0, kJoinRound = 1, kJoinMiter = 2, kJoinNone = 3 };
// How the texture's u runs along the path.
enum StrokeType : int32_t {
  kStrokeStretch = 0,      // once over the whole length
  kStrokeChase = 1,        // once over the last texture length
  kStrokeLead = 2,         // once over the first texture length
  kStrokeRepeat = 3,       // every texture length
  kStrokeRepeatWhole = 4,  // a whole number of times over the length
};

// Strokes the outline (each move begins a polyline; with `closed` the last
// polyline closes, without caps) at `width` times each point's third value,
// in the colour. `length` is the path's length, for the texture
// coordinates; the texture's length along the path is width x its aspect
// (the length without a texture). Other cap, join or type values draw no
// cap, no join, u = 0. Fewer than two points, or a width that is not above
// zero, do nothing. 0; -1 when a circle table cannot be had, or (logged)
// for a width or point that is not finite or more than kMaxPathPoints
// points. Strokes of more vertices than 16-bit indices reach are split.
int strokePolyline(ModelBuilder& builder, const PathPointList& points, bool closed, float length, float width,
                   int32_t cap, int32_t join, int32_t strokeType, float miterLimit, uint32_t colour,
                   const TextureRecord* texture);

}  // namespace quarix
