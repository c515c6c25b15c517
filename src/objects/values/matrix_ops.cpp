/*
 * Does the arithmetic for 4x4 matrices, quaternions and 3-vectors. Matrices are column-major and
 * act on column vectors, so the translation sits in elements 12 to 14 and in a·b the right-hand
 * factor applies first. The identity flag lets products skip the multiplication, so functions that
 * write elements directly clear it. Euler angles, quaternions and matrices share one rotation
 * convention: fromEuler followed by toMat4 gives the rotation that setRotation writes. The
 * normalize functions leave a zero-length value unchanged instead of dividing by zero.
 */
#include "objects/values/matrix_ops.h"

#include <cmath>
#include <cstring>

namespace quarix {

namespace {

// Element (row, column) of a column-major matrix.
constexpr int at(int row, int column) { return 4 * column + row; }

float dot4(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

}  // namespace

namespace mat4 {

// The flag alone is not enough, since the elements must pass nearIdentity too. An unflagged matrix
// gives false even if it holds the identity.
bool flaggedIdentity(const Mat4& m) { return m.identity && nearIdentity(m); }

void multiplyElements(const Mat4& a, const Mat4& b, Mat4& out) {
  // The result is built apart from the operands because out may be one of them: preMultiply passes
  // a as both input and output, and writing in place would spoil elements still to be read.
  float result[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[at(r, k)] * b.m[at(k, c)];
      result[at(r, c)] = sum;
    }
  }
  std::memcpy(out.m, result, sizeof result);
  out.identity = false;
}

// A product with the identity is the other factor, so a copy replaces the 64 multiplications.
void product(Mat4& a, Mat4& b, Mat4& out) {
  if (isIdentity(a)) return assign(out, b);
  if (isIdentity(b)) return assign(out, a);
  multiplyElements(a, b, out);
}

// Computes a := a·b, with b on the right. When b is the identity, a is not touched at all and
// keeps its flag.
void preMultiply(Mat4& a, Mat4& b) {
  if (isIdentity(b)) return;
  if (isIdentity(a)) return assign(a, b);
  multiplyElements(a, b, a);
}

// Turns about x first, then y, then z, in radians. Only the upper 3x3 part is written, so the
// translation and the last row keep their old values and must already be set. With z a quarter
// turn and the rest 0, element (1, 0) is 1: the x axis goes to the y axis.
void setRotation(Mat4& m, float x, float y, float z) {
  const float cx = std::cos(x), sx = std::sin(x);
  const float cy = std::cos(y), sy = std::sin(y);
  const float cz = std::cos(z), sz = std::sin(z);
  // Rz·Ry·Rx written out.
  m.m[at(0, 0)] = cz * cy;
  m.m[at(0, 1)] = cz * sy * sx - sz * cx;
  m.m[at(0, 2)] = cz * sy * cx + sz * sx;
  m.m[at(1, 0)] = sz * cy;
  m.m[at(1, 1)] = sz * sy * sx + cz * cx;
  m.m[at(1, 2)] = sz * sy * cx - cz * sx;
  m.m[at(2, 0)] = -sy;
  m.m[at(2, 1)] = cy * sx;
  m.m[at(2, 2)] = cy * cx;
  m.identity = false;
}

// Inverts the 3x3 part through its adjugate and then derives the translation. The last row of m is
// taken to be 0 0 0 1 and is not read, and the 3x3 part must be invertible, as the determinant is
// divided by unchecked.
void inverseAffine(const Mat4& m, Mat4& out) {
  auto e = [&m](int r, int c) { return m.m[at(r, c)]; };
  float inverse[3][3];
  inverse[0][0] = e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1);
  inverse[0][1] = e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2);
  inverse[0][2] = e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1);
  inverse[1][0] = e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2);
  inverse[1][1] = e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0);
  inverse[1][2] = e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2);
  inverse[2][0] = e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0);
  inverse[2][1] = e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1);
  inverse[2][2] = e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0);
  // The first row times the first adjugate column is the determinant, so the cofactors are reused.
  const float determinant = e(0, 0) * inverse[0][0] + e(0, 1) * inverse[1][0] + e(0, 2) * inverse[2][0];
  const float reciprocal = 1.0f / determinant;
  // All reads of m end here, before the first write to out, so a matrix can be inverted into
  // itself.
  const float tx = m.m[12], ty = m.m[13], tz = m.m[14];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.m[at(r, c)] = inverse[r][c] * reciprocal;
  }
  for (int r = 0; r < 3; ++r) {
    // Uses the inverted 3x3 part just stored, so this loop must come second. For a scale of 2 and
    // a translation of 4 along x, it gives -(0.5 * 4) = -2.
    out.m[12 + r] = -(out.m[at(r, 0)] * tx + out.m[at(r, 1)] * ty + out.m[at(r, 2)] * tz);
  }
  out.m[3] = out.m[7] = out.m[11] = 0.0f;
  out.m[15] = 1.0f;
  out.identity = false;
}

// Maps left and right to -1 and 1, likewise bottom and top. Depth runs from 0 at z = -near to 1 at
// z = -far. Opposite bounds must differ, or the divisions fail.
void setOrtho(Mat4& m, float left, float right, float bottom, float top, float near, float far) {
  std::memset(m.m, 0, sizeof m.m);
  m.m[0] = 2.0f / (right - left);
  m.m[5] = 2.0f / (top - bottom);
  m.m[10] = 1.0f / (near - far);
  m.m[12] = (left + right) / (left - right);
  m.m[13] = (top + bottom) / (bottom - top);
  m.m[14] = near / (near - far);
  m.m[15] = 1.0f;
  m.identity = false;
}

void setFrustum(Mat4& m, float left, float right, float bottom, float top, float near, float far) {
  std::memset(m.m, 0, sizeof m.m);
  m.m[0] = 2.0f * near / (right - left);
  m.m[5] = 2.0f * near / (top - bottom);
  m.m[8] = (right + left) / (right - left);
  m.m[9] = (top + bottom) / (top - bottom);
  m.m[10] = (near + far) / (near - far);
  // Copies -z into w, so the later division by w shrinks distant points. After it, z = -near lands
  // on -1 and z = -far on 1.
  m.m[11] = -1.0f;
  m.m[14] = 2.0f * near * far / (near - far);
  m.identity = false;
}

void setLookAt(Mat4& m, const Vec3& eye, const Vec3& target, const Vec3& up) {
  // The z axis points from the target back to the eye, so the view looks along -z. An eye at (0,
  // 0, 5) looking at the origin puts the origin at z = -5.
  Vec3 z{eye.x - target.x, eye.y - target.y, eye.z - target.z};
  vec3::normalize(z);
  // If up is parallel to the view direction the cross product is zero and normalize leaves it so;
  // up must therefore point elsewhere.
  Vec3 x = vec3::cross(up, z);
  vec3::normalize(x);
  // No normalize is needed: z and x are already unit length and perpendicular.
  const Vec3 y = vec3::cross(z, x);
  const Vec3 rows[3] = {x, y, z};
  for (int r = 0; r < 3; ++r) {
    m.m[at(r, 0)] = rows[r].x;
    m.m[at(r, 1)] = rows[r].y;
    m.m[at(r, 2)] = rows[r].z;
  }
  // The translation is the eye expressed in the new axes and negated, which moves the eye to the
  // origin.
  m.m[12] = -vec3::dot(x, eye);
  m.m[13] = -vec3::dot(y, eye);
  m.m[14] = -vec3::dot(z, eye);
  m.m[3] = m.m[7] = m.m[11] = 0.0f;
  m.m[15] = 1.0f;
  m.identity = false;
}

}  // namespace mat4

namespace quat {

// The order matters: in p·q the rotation q applies first. The unit x times the unit y gives z, and
// swapping them gives -z.
Quat multiply(const Quat& p, const Quat& q) {
  return Quat{
      p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
      p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
      p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x,
      p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
  };
}

void normalize(Quat& q) {
  const float squared = dot4(q, q);
  if (squared == 0.0f) return;
  const float factor = 1.0f / std::sqrt(squared);
  q.x *= factor;
  q.y *= factor;
  q.z *= factor;
  q.w *= factor;
}

Quat fromEuler(float x, float y, float z) {
  const float sx = std::sin(x / 2), cx = std::cos(x / 2);
  const float sy = std::sin(y / 2), cy = std::cos(y / 2);
  const float sz = std::sin(z / 2), cz = std::cos(z / 2);
  Quat q{
      sx * cy * cz - cx * sy * sz,
      cx * sy * cz + sx * cy * sz,
      cx * cy * sz - sx * sy * cz,
      cx * cy * cz + sx * sy * sz,
  };
  // The formula already has unit length in exact arithmetic; this removes rounding drift.
  normalize(q);
  return q;
}

Quat slerp(const Quat& a, const Quat& b, float u) {
  float cosine = dot4(a, b);
  // A quaternion and its negative are the same rotation, so a negative dot product means the
  // longer way round. Negating the weight of b takes the shorter arc.
  const bool flip = cosine < 0.0f;
  if (flip) cosine = -cosine;
  float wa, wb;
  // Near-equal inputs would divide by a sine close to 0, so the weights become linear. A dot
  // product rounded above 1 also lands here and never reaches acos.
  if (1.0f - cosine < 1e-6f) {
    wa = 1.0f - u;
    wb = u;
  } else {
    // sin((1 - u)θ) / sin θ = cos(uθ) - cos θ · sin(uθ) / sin θ: one sine
    // and cosine pair instead of three sines (skinned crowds blend
    // thousands of bones a frame).
    const float angle = std::acos(cosine);
    const float sine = std::sqrt((1.0f - cosine) * (1.0f + cosine));
    const float partSine = std::sin(u * angle);
    const float partCosine = std::cos(u * angle);
    wb = partSine / sine;
    wa = partCosine - cosine * wb;
  }
  if (flip) wb = -wb;
  return Quat{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// Expects a unit quaternion. The whole matrix is overwritten, so an earlier translation is lost.
void toMat4(const Quat& q, Mat4& out) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  float* m = out.m;
  m[0] = 1 - 2 * (y * y + z * z);
  m[1] = 2 * (x * y + z * w);
  m[2] = 2 * (x * z - y * w);
  m[3] = 0;
  m[4] = 2 * (x * y - z * w);
  m[5] = 1 - 2 * (x * x + z * z);
  m[6] = 2 * (y * z + x * w);
  m[7] = 0;
  m[8] = 2 * (x * z + y * w);
  m[9] = 2 * (y * z - x * w);
  m[10] = 1 - 2 * (x * x + y * y);
  m[11] = 0;
  m[12] = m[13] = m[14] = 0;
  m[15] = 1;
  out.identity = false;
}

Quat fromMatrix(const Mat4& matrix) {
  // r(row, column) of the rotation part; column-major storage.
  auto r = [&matrix](int row, int column) { return matrix.m[at(row, column)]; };
  // For a pure rotation this sum is 4w², so s below is 4w, and the difference r(2, 1) - r(1, 2) =
  // 4xw divided by s gives x.
  const float trace = r(0, 0) + r(1, 1) + r(2, 2) + 1.0f;
  Quat q;
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace);
    q = {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, 0.25f * s};
  } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    // Half turns have w = 0 and cannot divide by it, so the largest diagonal element picks the
    // divisor. A half turn about x has the diagonal 1, -1, -1: s = 2 * sqrt(4) = 4 and x = 1.
    const float s = 2.0f * std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2));
    q = {0.25f * s, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
  } else if (r(1, 1) > r(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2));
    q = {(r(0, 1) + r(1, 0)) / s, 0.25f * s, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
  } else {
    const float s = 2.0f * std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1));
    q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, 0.25f * s, (r(1, 0) - r(0, 1)) / s};
  }
  normalize(q);
  return q;
}

}  // namespace quat

namespace vec3 {

void normalize(Vec3& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  if (squared == 0.0f) return;
  const float factor = 1.0f / std::sqrt(squared);
  v.x *= factor;
  v.y *= factor;
  v.z *= factor;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace vec3

}  // namespace quarix
