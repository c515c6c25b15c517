// The arithmetic of the render walk and the hit test.
#include "scene/scene_math.h"

#include <algorithm>
#include <cmath>

#include "objects/values/matrix_ops.h"

namespace quarix {

namespace {

constexpr float kPi = 3.14159265358979323846f;

void setTranslation(Mat4& m, float x, float y) {
  mat4::setIdentity(m);
  m.m[12] = x;
  m.m[13] = y;
  m.identity = x == 0.0f && y == 0.0f;
}

bool near(float value, float target) { return std::fabs(value - target) <= mat4::kIdentityTolerance; }

// A factor of the local transform with its identity test already answered:
// the factors differ from the identity only in the elements the test reads
// here, so the answer is the one mat4::isIdentity would give. A factor
// points at its elements; flag is what the elements' identity flag holds.
struct Factor {
  const Mat4* m;
  bool flag;
  bool nearIdentity;
};

// mat4::product(a, b) for factors whose test is known, with the same
// shortcuts and flags: the operand a near-identity factor leaves is taken
// as it is, and only a full product, made in scratch, is tested again.
Factor productOf(const Factor& a, const Factor& b, Mat4& scratch) {
  if (a.nearIdentity) return b;
  if (b.nearIdentity) return {a.m, false, false};
  mat4::multiplyElements(*a.m, *b.m, scratch);
  return {&scratch, false, mat4::nearIdentity(scratch)};
}

}  // namespace

Mat4 localTransform2d(const Visobj2dRecord& object) {
  // Position · rotation · scale and skew · the origin moved to 0.
  const bool scaleNearIdentity = near(object.scale.x, 1.0f) && near(object.scale.y, 1.0f) &&
                                 near(object.skew.x, 0.0f) && near(object.skew.y, 0.0f);
  const bool originNearZero = near(-object.origin.x, 0.0f) && near(-object.origin.y, 0.0f);
  const bool positionNearZero = near(object.position.x, 0.0f) && near(object.position.y, 0.0f);
  if (object.angle == 0.0f && scaleNearIdentity && originNearZero && !positionNearZero) {
    // Most 2-D objects are only moved: the products below then pass over
    // the other three factors and leave the position's translation, its
    // flag cleared as the first product clears it.
    Mat4 moved;
    setTranslation(moved, object.position.x, object.position.y);
    moved.identity = false;
    return moved;
  }
  Mat4 scaleSkew;
  mat4::setIdentity(scaleSkew);
  scaleSkew.m[0] = object.scale.x;
  scaleSkew.m[1] = object.skew.y;
  scaleSkew.m[4] = object.skew.x;
  scaleSkew.m[5] = object.scale.y;
  const Factor scaled{&scaleSkew,
                      object.scale.x == 1.0f && object.scale.y == 1.0f && object.skew.x == 0.0f && object.skew.y == 0.0f,
                      scaleNearIdentity};
  Mat4 rotationMatrix;
  mat4::setIdentity(rotationMatrix);
  Factor rotation{&rotationMatrix, true, true};
  if (object.angle != 0.0f) {
    mat4::setRotation(rotationMatrix, 0.0f, 0.0f, object.angle * kPi / 180.0f);
    rotation = {&rotationMatrix, false, mat4::nearIdentity(rotationMatrix)};
  }
  Mat4 toPositionMatrix;
  setTranslation(toPositionMatrix, object.position.x, object.position.y);
  const Factor toPosition{&toPositionMatrix, toPositionMatrix.identity, positionNearZero};
  Mat4 fromOriginMatrix;
  setTranslation(fromOriginMatrix, -object.origin.x, -object.origin.y);
  const Factor fromOrigin{&fromOriginMatrix, fromOriginMatrix.identity, originNearZero};
  Mat4 first;
  Mat4 second;
  Mat4 third;
  const Factor rotated = productOf(toPosition, rotation, first);
  const Factor scaledAndRotated = productOf(rotated, scaled, second);
  const Factor local = productOf(scaledAndRotated, fromOrigin, third);
  Mat4 out = *local.m;
  out.identity = local.flag;
  return out;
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

namespace {

// The extent of the object's margin-grown rectangle through modelView: the
// corners go through mat4::transformPoint's sums (z is 0, its products
// kept), written out for the four of them, and the extent folds them in
// order as std::min and std::max would.
void boundsThrough(Visobj2dRecord& object, const Mat4& modelView) {
  const float* e = modelView.m;
  const float m = object.margin;
  const float left = -m, top = -m, right = object.size.x + m, bottom = object.size.y + m;
  const auto x = [e](float u, float v) { return e[0] * u + e[4] * v + e[8] * 0.0f + e[12]; };
  const auto y = [e](float u, float v) { return e[1] * u + e[5] * v + e[9] * 0.0f + e[13]; };
  const float x0 = x(left, top), x1 = x(right, top), x2 = x(left, bottom), x3 = x(right, bottom);
  const float y0 = y(left, top), y1 = y(right, top), y2 = y(left, bottom), y3 = y(right, bottom);
  object.minX = std::min(std::min(std::min(x0, x1), x2), x3);
  object.maxX = std::max(std::max(std::max(x0, x1), x2), x3);
  object.minY = std::min(std::min(std::min(y0, y1), y2), y3);
  object.maxY = std::max(std::max(std::max(y0, y1), y2), y3);
}

}  // namespace

void computeBounds2d(Visobj2dRecord& object) {
  // mat4::product's shortcuts, reading the operand it would copy in place.
  VisobjRecord& base = object.base;
  const Mat4* modelView = &base.worldMatrix;
  Mat4 product{};
  if (!mat4::isIdentity(base.viewMatrix)) {
    modelView = &base.viewMatrix;
    if (!mat4::isIdentity(base.worldMatrix)) {
      mat4::multiplyElements(base.viewMatrix, base.worldMatrix, product);
      modelView = &product;
    }
  }
  boundsThrough(object, *modelView);
}

void computeBounds2dInWorld(Visobj2dRecord& object) { boundsThrough(object, object.base.worldMatrix); }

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

namespace {

// std::trunc of a finite value, written out: the library's form takes a
// dozen instructions on the baseline processor, and the walk culls every
// object each frame. From 2^23 on every float is whole already. The sign of
// a zero may differ, which no product with the scale carries into a whole
// number of pixels.
float truncatedFinite(float value) {
  return std::fabs(value) < 8388608.0f ? static_cast<float>(static_cast<int32_t>(value)) : value;
}

}  // namespace

bool culledByViewport(const Visobj2dRecord& object, float scaleX, float scaleY, const PixelRect& viewport) {
  if (!(object.size.x > 0.0f && object.size.y > 0.0f) || !boundsFinite(object)) return false;
  // The conversion to a whole number of pixels truncates as well.
  const auto pixels = [](float value, float scale) {
    return static_cast<int64_t>(truncatedFinite(value) * scale);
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

bool invertMatrix(const Mat4& m, Mat4& out) {
  if (m.identity) {
    out = m;
    return true;
  }
  const float* a = m.m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  const float determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  if (determinant == 0.0f) return false;
  for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / determinant;
  out.identity = false;
  return true;
}

Vec4 transformVec4(const Mat4& m, const Vec4& v) {
  Vec4 out{};
  float* o = &out.x;
  for (int i = 0; i < 4; ++i) o[i] = m.m[i] * v.x + m.m[i + 4] * v.y + m.m[i + 8] * v.z + m.m[i + 12] * v.w;
  return out;
}

namespace {

bool fullTransform(Visobj3dRecord& object, Mat4& out) {
  Mat4 viewWorld{};
  mat4::product(object.base.viewMatrix, object.base.worldMatrix, viewWorld);
  mat4::product(object.base.projectionMatrix, viewWorld, out);
  return true;
}

}  // namespace

bool localToWindow3d(Visobj3dRecord& object, const PixelRect& viewport, float scaleX, float scaleY, Vec3& point) {
  Mat4 full{};
  fullTransform(object, full);
  const Vec4 clip = transformVec4(full, {point.x, point.y, point.z, 1.0f});
  if (clip.w == 0.0f) return false;
  const float x0 = static_cast<float>(viewport.x0) / scaleX, x1 = static_cast<float>(viewport.x1) / scaleX;
  const float y0 = static_cast<float>(viewport.y0) / scaleY, y1 = static_cast<float>(viewport.y1) / scaleY;
  point.x = x0 + (x1 - x0) * (clip.x / clip.w * 0.5f + 0.5f);
  point.y = y1 + (y0 - y1) * (clip.y / clip.w * 0.5f + 0.5f);
  point.z = clip.z / clip.w * 0.5f + 0.5f;
  return true;
}

bool windowToLocal3d(Visobj3dRecord& object, const PixelRect& viewport, float scaleX, float scaleY, Vec3& point) {
  Mat4 full{};
  fullTransform(object, full);
  Mat4 inverse{};
  if (!invertMatrix(full, inverse)) return false;
  const float x0 = static_cast<float>(viewport.x0) / scaleX, x1 = static_cast<float>(viewport.x1) / scaleX;
  const float y0 = static_cast<float>(viewport.y0) / scaleY, y1 = static_cast<float>(viewport.y1) / scaleY;
  const Vec4 normalised{2.0f * (point.x - x0) / (x1 - x0) - 1.0f, 2.0f * (point.y - y1) / (y0 - y1) - 1.0f,
                        2.0f * point.z - 1.0f, 1.0f};
  const Vec4 local = transformVec4(inverse, normalised);
  if (local.w == 0.0f) return false;
  point = {local.x / local.w, local.y / local.w, local.z / local.w};
  return true;
}

}  // namespace quarix
