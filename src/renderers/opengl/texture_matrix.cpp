/*
 * Builds 4×4 matrix products and the texture-coordinate transform. Each matrix carries an identity
 * flag beside its numbers, and multiplication trusts that flag to skip work, so code that writes
 * elements must also keep the flag truthful.
 */
#include "renderers/opengl/texture_matrix.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace quarix {

namespace {

void identity(Mat4& m) {
  std::memset(&m, 0, sizeof m);
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
  m.identity = true;
}

// Element (row, column) of a column-major matrix.
constexpr int at(int row, int column) { return 4 * column + row; }

// Takes the other two axes in cyclic order, which gives all three rotations the same sign pattern.
// For axis 1, a = 2 and b = 0, so −s lands in m[2] and s in m[8].
void rotationAbout(int axis, float degrees, Mat4& m) {
  identity(m);
  const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const int a = (axis + 1) % 3;
  const int b = (axis + 2) % 3;
  m.m[at(a, a)] = c;
  m.m[at(a, b)] = -s;
  m.m[at(b, a)] = s;
  m.m[at(b, b)] = c;
  m.identity = degrees == 0.0f;
}

// The separate product is needed because multiplyMatrices still reads its inputs while writing the
// output.
void multiplyInPlace(Mat4& a, const Mat4& b) {
  Mat4 product{};
  multiplyMatrices(a, b, product);
  a = product;
}

}  // namespace

void multiplyMatrices(const Mat4& a, const Mat4& b, Mat4& out) {
  if (a.identity) {
    out = b;
    return;
  }
  if (b.identity) {
    out = a;
    return;
  }
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[at(row, k)] * b.m[at(k, column)];
      out.m[at(row, column)] = sum;
    }
  out.identity = false;
}

void buildTextureMatrix(const Vec3& translate, const Vec3& rotateDegrees, const Vec3& scale, Mat4& out) {
  identity(out);
  out.m[12] = translate.x;
  out.m[13] = translate.y;
  out.m[14] = translate.z;
  out.identity = translate.x == 0.0f && translate.y == 0.0f && translate.z == 0.0f;
  Mat4 step{};
  identity(step);
  step.m[0] = scale.x;
  step.m[5] = scale.y;
  step.m[10] = scale.z;
  step.identity = scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f;
  multiplyInPlace(out, step);
  const float angles[3] = {rotateDegrees.x, rotateDegrees.y, rotateDegrees.z};
  for (int axis = 0; axis < 3; ++axis) {
    // Resets step completely, so neither the scale nor the previous rotation carries over.
    rotationAbout(axis, angles[axis], step);
    multiplyInPlace(out, step);
  }
}

}  // namespace quarix
