#include "renderers/null/texel_footprint.h"

#include "renderers/null/quad_batch.h"

namespace quarix {
namespace {

struct Point {
  float x;
  float y;
};

// A hair above one texel per pixel still samples the base level (the
// nearest level is 0 up to a factor of √2); the slack absorbs rounding in
// a one-to-one mapping without coming near that bound.
constexpr float kMostTexelsPerPixelSquared = 1.0f + 1.0f / 1024.0f;

// Column-major: the bottom row is elements 3, 7, 11 and 15.
bool keepsWAtOne(const Mat4& m) {
  return m.m[3] == 0.0f && m.m[7] == 0.0f && m.m[11] == 0.0f && m.m[15] == 1.0f;
}

}  // namespace

bool batchShrinksTexels(const QuadBatch& batch, const Mat4& projection, float viewportWidth, float viewportHeight,
                        float textureWidth, float textureHeight) {
  if (!keepsWAtOne(projection)) return true;
  const float* p = projection.m;
  // Clip space spans 2 across the viewport.
  const float toPixelsX = viewportWidth / 2.0f;
  const float toPixelsY = viewportHeight / 2.0f;
  const BatchVertex* vertices = batch.vertices();
  const uint16_t* indices = batch.indices();
  const auto screen = [&](const BatchVertex& v) {
    const Vec3& e = v.position;
    return Point{(p[0] * e.x + p[4] * e.y + p[8] * e.z + p[12]) * toPixelsX,
                 (p[1] * e.x + p[5] * e.y + p[9] * e.z + p[13]) * toPixelsY};
  };
  const auto texels = [&](const BatchVertex& v) {
    return Point{v.texcoord.x * textureWidth, v.texcoord.y * textureHeight};
  };
  for (int32_t i = 0; i + 2 < batch.indexCount(); i += 3) {
    const BatchVertex& a = vertices[indices[i]];
    const BatchVertex& b = vertices[indices[i + 1]];
    const BatchVertex& c = vertices[indices[i + 2]];
    const Point s0 = screen(a), s1 = screen(b), s2 = screen(c);
    const Point t0 = texels(a), t1 = texels(b), t2 = texels(c);
    const Point ds1{s1.x - s0.x, s1.y - s0.y}, ds2{s2.x - s0.x, s2.y - s0.y};
    const Point dt1{t1.x - t0.x, t1.y - t0.y}, dt2{t2.x - t0.x, t2.y - t0.y};
    const float area = ds1.x * ds2.y - ds1.y * ds2.x;
    if (area == 0.0f) continue;
    // Texels per pixel: the derivatives of the texture coordinates along
    // the screen's x and y, from the map that takes screen steps to texel
    // steps over this triangle.
    const Point alongX{(dt1.x * ds2.y - dt2.x * ds1.y) / area, (dt1.y * ds2.y - dt2.y * ds1.y) / area};
    const Point alongY{(dt2.x * ds1.x - dt1.x * ds2.x) / area, (dt2.y * ds1.x - dt1.y * ds2.x) / area};
    const float squaredX = alongX.x * alongX.x + alongX.y * alongX.y;
    const float squaredY = alongY.x * alongY.x + alongY.y * alongY.y;
    // Written so that NaN counts as shrinking.
    if (!(squaredX <= kMostTexelsPerPixelSquared && squaredY <= kMostTexelsPerPixelSquared)) return true;
  }
  return false;
}

}  // namespace quarix
