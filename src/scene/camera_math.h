#pragma once
// The arithmetic of a camera's 3-D scene: its projection and view from where
// the camera's rectangle lies on the screen, the 3-D local transform and
// bounds, and the pointer ray cast through a scene object. Apart from any
// tree or renderer so that it can be checked without a display.

#include <cstdint>

#include "scene/scene_math.h"
#include "scene/visobj_records.h"

namespace quarix {

// The viewport in pixels and the window scale (pixels per logical unit).
struct ScreenFrame {
  PixelRect viewport{0, 0, 0, 0};
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

struct CameraMatrices {
  Mat4 projection;
  Mat4 view;
};

// Reads the camera's 2-D view and world matrices as the 2-D walk left them:
// the perspective's centre falls on the centre of the camera's rectangle and
// its up direction is the rectangle's on-screen up.
CameraMatrices cameraMatrices(VisobjCameraRecord& camera, const ScreenFrame& frame);

// Rx · Ry · Rz of the three angles in degrees.
Mat4 rotationXyz(const Vec3& degrees);

// The world of a camera that is itself a 3-D object: its rotate, SCALE and
// orientation (its own members, not the 2-D base's).
Mat4 cameraAnd3dWorld(const VisobjCameraAnd3dRecord& camera);

// T(position) · diag(scale) · Rx · Ry · Rz · orientation · T(−origin).
Mat4 localTransform3d(const Visobj3dRecord& object);

// The extent of the box from (0, 0, 0) to size through view · world.
void computeBounds3d(Visobj3dRecord& object);
void widenBounds3d(Visobj3dRecord& parent, const Visobj3dRecord& child);

// The ray under a point in logical window units: scaled to pixels first,
// then turned into device coordinates (y up) over the viewport, and
// unprojected at the near and far planes through projection · viewWorld into
// the object's local space. False when the matrix is singular.
bool pointerRay(const Vec2& point, const Mat4& projection, const Mat4& viewWorld, const ScreenFrame& frame,
                Vec3& nearPoint, Vec3& farPoint);

// Builds, or with refit set refits, the collision model of each of the
// object's mesh components (triangle lists only); -1 when it has none.
int32_t visobjBuildCollisionModels(VisobjRecord* object, bool refit);

// Casts the pointer ray against the collision models of the object's
// components; on a hit, distance is the distance from the eye (the origin of
// view space) to the nearest hit of them all.
bool visobjRayHit(VisobjRecord* object, const Vec2& point, const Mat4& projection, const Mat4& viewWorld,
                  const ScreenFrame& frame, float* distance);

}  // namespace quarix
