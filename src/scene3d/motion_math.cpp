#include "scene3d/motion_math.h"

#include <algorithm>
#include <cmath>

#include "objects/values/matrix_ops.h"

namespace quarix {

void rigidTransform(const Quat& q, const Vec3& p, Mat4& out) {
  quat::toMat4(q, out);
  out.m[12] = p.x;
  out.m[13] = p.y;
  out.m[14] = p.z;
  out.identity = false;
}

void affineProduct(const Mat4& a, const Mat4& b, Mat4& out) {
  const float* x = a.m;
  const float* y = b.m;
  float* r = out.m;
  // Column c of the result is a applied to column c of b (column-major).
  for (int c = 0; c < 4; ++c) {
    const float b0 = y[4 * c], b1 = y[4 * c + 1], b2 = y[4 * c + 2];
    const float w = c == 3 ? 1.0f : 0.0f;
    r[4 * c] = x[0] * b0 + x[4] * b1 + x[8] * b2 + x[12] * w;
    r[4 * c + 1] = x[1] * b0 + x[5] * b1 + x[9] * b2 + x[13] * w;
    r[4 * c + 2] = x[2] * b0 + x[6] * b1 + x[10] * b2 + x[14] * w;
    r[4 * c + 3] = w;
  }
  out.identity = false;
}

Vec3 quatToEuler(const Quat& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  // Rounding can take the sine a little past 1.
  const float sine = std::clamp(-2.0f * (x * z - y * w), -1.0f, 1.0f);
  return {std::atan2(2.0f * (y * z + x * w), w * w - x * x - y * y + z * z), std::asin(sine),
          std::atan2(2.0f * (z * w + x * y), w * w + x * x - y * y - z * z)};
}

}  // namespace quarix
