// The arithmetic of the render walk and the hit test.
#include "scene/scene_math.h"

#include <algorithm>
#include <cmath>

#include "objects/values/matrix_ops.h"

namespace quarix {

namespace {

constexpr float kPi = 3.14159265358979323846f;

Mat4 translation(float x, float y) {
  Mat4 m{};
  mat4::setIdentity(m);
  m.m[12] = x;
  m.m[13] = y;
  m.identity = x == 0.0f && y == 0.0f;
  return m;
}

}  // namespace

Mat4 localTransform2d(const Visobj2dRecord& object) {
  Mat4 scaleSkew{};
  mat4::setIdentity(scaleSkew);
  scaleSkew.m[0] = object.scale.x;
  scaleSkew.m[1] = object.skew.y;
  scaleSkew.m[4] = object.skew.x;
  scaleSkew.m[5] = object.scale.y;
  scaleSkew.identity = object.scale.x == 1.0f && object.scale.y == 1.0f && object.skew.x == 0.0f &&
                       object.skew.y == 0.0f;
  Mat4 rotation{};
  mat4::setIdentity(rotation);
  if (object.angle != 0.0f) mat4::setRotation(rotation, 0.0f, 0.0f, object.angle * kPi / 180.0f);
  Mat4 toPosition = translation(object.position.x, object.position.y);
  Mat4 fromOrigin = translation(-object.origin.x, -object.origin.y);
  Mat4 rotated{};
  mat4::product(toPosition, rotation, rotated);
  Mat4 scaled{};
  mat4::product(rotated, scaleSkew, scaled);
  Mat4 local{};
  mat4::product(scaled, fromOrigin, local);
  return local;
}

uint32_t multiplyTint(uint32_t ancestor, uint32_t own) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>((ancestor >> shift) & 0xFFu);
    const float b = static_cast<float>((own >> shift) & 0xFFu);
    const auto channel = static_cast<uint32_t>(a / 255.0f * (b / 255.0f) * 255.0f);
    result |= std::min(channel, 255u) << shift;
  }
  return result;
}

void computeBounds2d(Visobj2dRecord& object) {
  const float m = object.margin;
  const float corners[4][2] = {{-m, -m}, {object.size.x + m, -m}, {-m, object.size.y + m},
                               {object.size.x + m, object.size.y + m}};
  Mat4 modelView{};
  mat4::product(object.base.viewMatrix, object.base.worldMatrix, modelView);
  for (int i = 0; i < 4; ++i) {
    Vec3 point{corners[i][0], corners[i][1], 0.0f};
    mat4::transformPoint(modelView, point);
    if (i == 0) {
      object.minX = object.maxX = point.x;
      object.minY = object.maxY = point.y;
      continue;
    }
    object.minX = std::min(object.minX, point.x);
    object.maxX = std::max(object.maxX, point.x);
    object.minY = std::min(object.minY, point.y);
    object.maxY = std::max(object.maxY, point.y);
  }
}

bool boundsFinite(const Visobj2dRecord& object) {
  return std::isfinite(object.minX) && std::isfinite(object.maxX) && std::isfinite(object.minY) &&
         std::isfinite(object.maxY);
}

void widenBounds(Visobj2dRecord& parent, const Visobj2dRecord& child) {
  parent.minX = std::min(parent.minX, child.minX);
  parent.maxX = std::max(parent.maxX, child.maxX);
  parent.minY = std::min(parent.minY, child.minY);
  parent.maxY = std::max(parent.maxY, child.maxY);
}

bool culledByViewport(const Visobj2dRecord& object, float scaleX, float scaleY, const PixelRect& viewport) {
  if (!(object.size.x > 0.0f && object.size.y > 0.0f) || !boundsFinite(object)) return false;
  const auto pixels = [](float value, float scale) {
    return static_cast<int64_t>(std::trunc(std::trunc(value) * scale));
  };
  const int64_t x0 = pixels(object.minX, scaleX), x1 = pixels(object.maxX, scaleX);
  const int64_t y0 = pixels(object.minY, scaleY), y1 = pixels(object.maxY, scaleY);
  const bool missesX = x1 < viewport.x0 || x0 > viewport.x1;
  const bool missesY = y1 < viewport.y0 || y0 > viewport.y1;
  return missesX || missesY;
}

bool hitsObject2d(Visobj2dRecord& object, float x, float y) {
  const VisobjRecord& base = object.base;
  if (base.hitDetectionMode == 0) return false;
  if (x < object.minX || x > object.maxX || y < object.minY || y > object.maxY) return false;
  if (base.hitDetectionMode == 1) return true;
  if (base.hitDetectionMode == 3 && base.hitCallback != nullptr) {
    const Vec2 point{x, y};
    return base.hitCallback(&object.base, &point);
  }
  if (object.size.x == 0.0f && object.size.y == 0.0f) return true;
  Mat4 inverse{};
  mat4::inverseAffine(object.base.worldMatrix, inverse);
  Vec3 local{x, y, 0.0f};
  mat4::transformPoint(inverse, local);
  const float m = object.margin;
  return local.x >= -m && local.x <= object.size.x + m && local.y >= -m && local.y <= object.size.y + m;
}

}  // namespace quarix
