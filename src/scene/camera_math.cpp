// The arithmetic of a camera's 3-D scene.
#include "scene/camera_math.h"

#include <algorithm>
#include <cmath>

#include "objects/values/matrix_ops.h"
#include "scene3d/collision_models.h"

namespace quarix {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kRadiansPerDegree = kPi / 180.0f;

Mat4 identity() {
  Mat4 m{};
  mat4::setIdentity(m);
  return m;
}

// The identity flag is set only when all three factors are exactly 1, so it agrees with the
// elements written here.
Mat4 diagonal(float x, float y, float z) {
  Mat4 m = identity();
  m.m[0] = x;
  m.m[5] = y;
  m.m[10] = z;
  m.identity = x == 1.0f && y == 1.0f && z == 1.0f;
  return m;
}

Mat4 translation(const Vec3& t) {
  Mat4 m = identity();
  m.m[12] = t.x;
  m.m[13] = t.y;
  m.m[14] = t.z;
  m.identity = t.x == 0.0f && t.y == 0.0f && t.z == 0.0f;
  return m;
}

// The factors are taken by value and the result is a separate matrix, so a caller may assign the
// product back to one of its own factors.
Mat4 times(Mat4 a, Mat4 b) {
  Mat4 out{};
  mat4::product(a, b, out);
  return out;
}

// The length of a column is the scale the matrix gives that axis. Columns lie four floats apart,
// and the fourth float is left out.
float columnLength(const Mat4& m, int column) {
  const float* c = &m.m[column * 4];
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

}  // namespace

CameraMatrices cameraMatrices(VisobjCameraRecord& camera, const ScreenFrame& frame) {
  Visobj2dRecord& rect = camera.base;
  const Mat4 placed = times(rect.base.viewMatrix, rect.base.worldMatrix);
  Vec3 centre{rect.size.x / 2.0f, rect.size.y / 2.0f, 0.0f};
  mat4::transformPoint(placed, centre);
  Vec3 up{0.0f, 1.0f, 0.0f};
  mat4::transformVector(placed, up);
  const float sx3 = columnLength(placed, 0);
  const float sy3 = columnLength(placed, 1);
  const float sx = frame.scaleX, sy = frame.scaleY;
  const float vw = static_cast<float>(frame.viewport.x1 - frame.viewport.x0) / sx;
  const float vh = static_cast<float>(frame.viewport.y1 - frame.viewport.y0) / sy;

  // The frustum's height at the near plane; fov is in degrees, so pi / 360 gives half of it in
  // radians. With fov 90, near 1 and no scaling it is 2 · tan 45° = 2.
  const float height = 2.0f * camera.frustumNear * std::tan(camera.fov * kPi / 360.0f) / sy3;
  const float aspect = (sx3 * rect.size.x) / (rect.size.y * sy3);
  const float centreY = (centre.y / vh) * height;
  // Continuing with an 800 by 600 rectangle that fills its viewport: the aspect is 1.333, left is
  // -1 and centreY is 1, so the frustum spans -1.333 to 1.333 across and -1 to 1 upwards. A
  // rectangle off the centre shifts both spans.
  const float left = -(centre.x / vw) * height;
  CameraMatrices out{};
  mat4::setFrustum(out.projection, aspect * left / sx, aspect * (height + left) / sx, (centreY - height) / sy,
                   centreY / sy, camera.frustumNear, camera.frustumFar);

  Mat4 lookAt = identity();
  mat4::setLookAt(lookAt, camera.eye, camera.lookAt, up);
  // The flag is cleared by hand so that code which goes by it cannot take the finished view for an
  // identity.
  lookAt.identity = false;
  // The frustum spans the whole viewport, so the view is shrunk to the rectangle's share of it.
  // The window scale divides both the frustum and this factor, and cancels in the projected
  // position.
  out.view = times(diagonal(rect.size.x / vw / sx, rect.size.y / vh / sy, 1.0f), lookAt);
  return out;
}

// The rightmost factor acts first, so a point is turned about z, then y, then x.
Mat4 rotationXyz(const Vec3& degrees) {
  Mat4 rx = identity(), ry = identity(), rz = identity();
  if (degrees.x != 0.0f) mat4::setRotation(rx, degrees.x * kRadiansPerDegree, 0.0f, 0.0f);
  if (degrees.y != 0.0f) mat4::setRotation(ry, 0.0f, degrees.y * kRadiansPerDegree, 0.0f);
  if (degrees.z != 0.0f) mat4::setRotation(rz, 0.0f, 0.0f, degrees.z * kRadiansPerDegree);
  return times(times(rx, ry), rz);
}

namespace {

Mat4 orientationMatrix(const Quat& q) {
  Mat4 m = identity();
  if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f) return m;
  quat::toMat4(q, m);
  m.identity = false;
  return m;
}

}  // namespace

// The scale sits between the two rotations and there is no translation, unlike localTransform3d,
// where the scale is outside both.
Mat4 cameraAnd3dWorld(const VisobjCameraAnd3dRecord& camera) {
  const Mat4 rotated = rotationXyz(camera.rotate);
  const Mat4 scaled = times(rotated, diagonal(camera.scale.x, camera.scale.y, camera.scale.z));
  return times(scaled, orientationMatrix(camera.orientation));
}

// Read from the right, a point is moved by minus the origin, turned, scaled and then placed. With
// origin (1, 0, 0), scale 2, position (10, 0, 0) and no turn, the origin lands on x = 10 and the
// point x = 2 on 12.
Mat4 localTransform3d(const Visobj3dRecord& object) {
  const Vec3 fromOrigin{-object.origin.x, -object.origin.y, -object.origin.z};
  Mat4 local = times(translation(object.position), diagonal(object.scale.x, object.scale.y, object.scale.z));
  local = times(local, rotationXyz(object.rotation));
  local = times(local, orientationMatrix(object.orientation));
  return times(local, translation(fromOrigin));
}

// The bounds are in view space and replace the old ones, so the view and world matrices must be
// current and any widening by children must come afterwards.
void computeBounds3d(Visobj3dRecord& object) {
  const Mat4 modelView = times(object.base.viewMatrix, object.base.worldMatrix);
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the corner number picks 0 or the full size on one axis: corner 5, binary 101, is
    // (size.x, 0, size.z).
    Vec3 p{(corner & 1) != 0 ? object.size.x : 0.0f, (corner & 2) != 0 ? object.size.y : 0.0f,
           (corner & 4) != 0 ? object.size.z : 0.0f};
    mat4::transformPoint(modelView, p);
    if (corner == 0) {
      object.minX = object.maxX = p.x;
      object.minY = object.maxY = p.y;
      object.minZ = object.maxZ = p.z;
      continue;
    }
    object.minX = std::min(object.minX, p.x);
    object.maxX = std::max(object.maxX, p.x);
    object.minY = std::min(object.minY, p.y);
    object.maxY = std::max(object.maxY, p.y);
    object.minZ = std::min(object.minZ, p.z);
    object.maxZ = std::max(object.maxZ, p.z);
  }
}

// Both boxes must already be in the same space; nothing is transformed here.
void widenBounds3d(Visobj3dRecord& parent, const Visobj3dRecord& child) {
  parent.minX = std::min(parent.minX, child.minX);
  parent.maxX = std::max(parent.maxX, child.maxX);
  parent.minY = std::min(parent.minY, child.minY);
  parent.maxY = std::max(parent.maxY, child.maxY);
  parent.minZ = std::min(parent.minZ, child.minZ);
  parent.maxZ = std::max(parent.maxZ, child.maxZ);
}

bool pointerRay(const Vec2& point, const Mat4& projection, const Mat4& viewWorld, const ScreenFrame& frame,
                Vec3& nearPoint, Vec3& farPoint) {
  Mat4 full = times(projection, viewWorld);
  Mat4 inverse{};
  if (!invertMatrix(full, inverse)) return false;
  const PixelRect& v = frame.viewport;
  const float width = static_cast<float>(v.x1 - v.x0), height = static_cast<float>(v.y1 - v.y0);
  if (width <= 0.0f || height <= 0.0f) return false;
  // The point is logical and the viewport is in pixels: scale before the
  // flip, or the ray misses on any window with a scale other than 1.
  const float px = point.x * frame.scaleX, py = point.y * frame.scaleY;
  // With scale 2 and a viewport of 1600 by 1200 pixels at 0, the logical point (400, 300) becomes
  // pixel (800, 600) and device (0, 0); the point (0, 0) becomes (-1, 1), the upper left corner.
  const float nx = 2.0f * (px - static_cast<float>(v.x0)) / width - 1.0f;
  const float ny = 1.0f - 2.0f * (py - static_cast<float>(v.y0)) / height;
  const auto unproject = [&](float depth, Vec3& out) {
    const Vec4 local = transformVec4(inverse, {nx, ny, depth, 1.0f});
    if (local.w == 0.0f) return false;
    out = {local.x / local.w, local.y / local.w, local.z / local.w};
    return true;
  };
  // Depth -1 is the near plane and 1 the far one. If only the far point fails, nearPoint has
  // already been written, so the outputs count only on true.
  return unproject(-1.0f, nearPoint) && unproject(1.0f, farPoint);
}

// The result 0 says that there were components to hand over, not that each of them got a model.
int32_t visobjBuildCollisionModels(VisobjRecord* object, bool refit) {
  if (object == nullptr || object->meshComponents == nullptr || object->meshComponentCount <= 0) return -1;
  for (int32_t i = 0; i < object->meshComponentCount; ++i) buildCollisionModel(object->meshComponents[i], refit);
  return 0;
}

bool visobjRayHit(VisobjRecord* object, const Vec2& point, const Mat4& projection, const Mat4& viewWorld,
                  const ScreenFrame& frame, float* distance) {
  if (object == nullptr || object->meshComponents == nullptr) return false;
  Vec3 nearPoint{}, farPoint{};
  if (!pointerRay(point, projection, viewWorld, frame, nearPoint, farPoint)) return false;
  // The direction is not normalised: t runs from 0 at the near plane to 1 at the far one.
  const Vec3 direction{farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z};
  // The components share the object's local space: the nearest over all.
  float nearest = -1.0f;
  for (int32_t i = 0; i < object->meshComponentCount; ++i) {
    const MeshComponent* component = object->meshComponents[i];
    float t = 0.0f;
    // The nearest hit so far is passed as the limit for the next component. After a hit at 0.6 the
    // next is tested up to 0.6, and a hit at 0.4 then takes its place.
    if (component != nullptr && collisionRayHit(*component, nearPoint, direction, nearest < 0.0f ? 1.0f : nearest, t)) {
      nearest = t;
    }
  }
  if (nearest < 0.0f) return false;
  // The distance is optional, and a miss leaves it untouched.
  if (distance != nullptr) {
    // Local spaces differ between objects; the eye's distance compares.
    Vec3 hit{nearPoint.x + direction.x * nearest, nearPoint.y + direction.y * nearest,
             nearPoint.z + direction.z * nearest};
    mat4::transformPoint(viewWorld, hit);
    *distance = std::sqrt(vec3::dot(hit, hit));
  }
  return true;
}

}  // namespace quarix
