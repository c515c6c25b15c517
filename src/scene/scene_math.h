#pragma once
// The arithmetic of the render walk and the hit test, apart from any tree or
// renderer so that it can be checked without a display.

#include <cstdint>

#include "scene/visobj_records.h"

namespace quarix {

// Pixel rectangle, edges inclusive.
struct PixelRect {
  int32_t x0, y0, x1, y1;
};

// The 2-D local transform: minus origin, scale and skew, rotation by angle
// degrees about z, then position.
Mat4 localTransform2d(const Visobj2dRecord& object);

// Per channel trunc(a / 255 * b / 255 * 255).
uint32_t multiplyTint(uint32_t ancestor, uint32_t own);

// The extent of the four corners of the object's rectangle grown by its
// margin, through view · world; written into the object's bounds.
void computeBounds2d(Visobj2dRecord& object);
// The same for an object whose view matrix is exactly the identity (the 2-D
// walk sets it so just before): through the world matrix alone.
void computeBounds2dInWorld(Visobj2dRecord& object);
bool boundsFinite(const Visobj2dRecord& object);
// Widens parent's bounds to include child's.
void widenBounds(Visobj2dRecord& parent, const Visobj2dRecord& child);

// Whether the object's bounds, scaled to pixels as the window scale says,
// miss the viewport (touching edges overlap). Objects without a positive size
// or with non-finite bounds are never culled.
bool culledByViewport(const Visobj2dRecord& object, float scaleX, float scaleY, const PixelRect& viewport);

// The hit rule of one visible, unculled 2-D object for a point in window
// units (bounds inclusive; the exact rectangle through the inverse world).
bool hitsObject2d(Visobj2dRecord& object, float x, float y);

// The general 4x4 inverse by cofactors. False, out untouched, when the
// determinant is exactly 0; an identity-flagged input is copied.
bool invertMatrix(const Mat4& m, Mat4& out);
// out[i] = m[i]·x + m[i+4]·y + m[i+8]·z + m[i+12]·w.
Vec4 transformVec4(const Mat4& m, const Vec4& v);

// A visobj_3d's local point to the window (x, y in window units, z the depth
// 0..1) through projection · view · world, over the viewport in pixels and
// the window scale; and back. False, the point unchanged, when w is 0 or
// the matrix is singular.
bool localToWindow3d(Visobj3dRecord& object, const PixelRect& viewport, float scaleX, float scaleY, Vec3& point);
bool windowToLocal3d(Visobj3dRecord& object, const PixelRect& viewport, float scaleX, float scaleY, Vec3& point);

}  // namespace quarix
