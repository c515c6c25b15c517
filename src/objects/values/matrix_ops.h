#pragma once
// Matrix, quaternion and vector arithmetic shared by the script natives and
// the engine's transform code. Matrices are column-major (see value_types.h):
// product(a, b) is the ordinary a·b, which applied to a point applies b
// first; quaternion products follow the same order, so that
// toMat4(multiply(p, q)) == toMat4(p)·toMat4(q).

#include <cmath>
#include <cstring>

#include "objects/values/value_types.h"

namespace quarix {

namespace mat4 {

// The diagonal tolerance of the identity test, bounds inclusive.
inline constexpr float kIdentityTolerance = 1e-6f;

// The small operations are defined here: the walks call them for every
// object every frame, from other files.
inline void setIdentity(Mat4& m) {  // flag set
  std::memset(m.m, 0, sizeof m.m);
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
  m.identity = true;
}
// True when the elements are within the tolerance of the identity.
inline bool nearIdentity(const Mat4& m) {
  // No early exit: the walks test every object's matrices each frame, and
  // sixteen tests side by side cost less than the branches between them.
  constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool near = true;
  for (int i = 0; i < 16; ++i) near &= std::fabs(m.m[i] - kIdentity[i]) <= kIdentityTolerance;  // NaN fails too
  return near;
}
// The same test, its answer stored in the flag. A set flag alone is not
// trusted: element stores compiled into scripts leave it as it was.
inline bool isIdentity(Mat4& m) {
  m.identity = nearIdentity(m);
  return m.identity;
}
// The flag is set and still true of the elements.
bool flaggedIdentity(const Mat4& m);
inline void assign(Mat4& destination, const Mat4& source) {  // elements and flag
  if (&destination == &source) return;
  std::memcpy(&destination, &source, sizeof(Mat4));
}
// The elementwise product sum in single precision, flag cleared; the
// operands may alias the result.
void multiplyElements(const Mat4& a, const Mat4& b, Mat4& out);
// out := a·b; a copy of b when a is the identity, a copy of a when b is,
// else the full product. Nothing happens when out is the operand to copy.
void product(Mat4& a, Mat4& b, Mat4& out);
// a := a·b with the same shortcuts.
void preMultiply(Mat4& a, Mat4& b);
// Upper 3x3 := Rz(z)·Ry(y)·Rx(x) (radians); other elements kept; flag cleared.
void setRotation(Mat4& m, float x, float y, float z);
inline void transformVector(const Mat4& m, Vec3& v) {  // upper 3x3 · v
  const Vec3 in = v;
  v.x = m.m[0] * in.x + m.m[4] * in.y + m.m[8] * in.z;
  v.y = m.m[1] * in.x + m.m[5] * in.y + m.m[9] * in.z;
  v.z = m.m[2] * in.x + m.m[6] * in.y + m.m[10] * in.z;
}
inline void transformPoint(const Mat4& m, Vec3& v) {  // upper 3x3 · v + translation, no division by w
  transformVector(m, v);
  v.x += m.m[12];
  v.y += m.m[13];
  v.z += m.m[14];
}
// out := the inverse of m's affine part. No determinant test: a singular
// matrix gives non-finite elements. Elements 3, 7, 11 are 0 and 15 is 1.
void inverseAffine(const Mat4& m, Mat4& out);
void setOrtho(Mat4& m, float left, float right, float bottom, float top, float near, float far);
void setFrustum(Mat4& m, float left, float right, float bottom, float top, float near, float far);
void setLookAt(Mat4& m, const Vec3& eye, const Vec3& target, const Vec3& up);

}  // namespace mat4

namespace quat {

// The Hamilton product p·q (w last).
Quat multiply(const Quat& p, const Quat& q);
// Unchanged when the squared length is 0, else scaled to unit length.
void normalize(Quat& q);
// The normalised quaternion of Euler angles in radians, from the half-angle
// sines and cosines.
Quat fromEuler(float x, float y, float z);
// The shortest-arc spherical blend from a (u = 0) to b (u = 1); a plain
// linear blend when the two are within 1e-6; not normalised afterwards.
Quat slerp(const Quat& a, const Quat& b, float u);
// The rotation matrix of a unit quaternion; translation 0; flag cleared.
void toMat4(const Quat& q, Mat4& out);
// The normalised quaternion of the rotation part of m (flag ignored);
// the exact inverse of toMat4 for unit quaternions (up to sign).
Quat fromMatrix(const Mat4& m);

}  // namespace quat

namespace vec3 {

// Divided by its length unless the squared length is exactly 0.
void normalize(Vec3& v);
Vec3 cross(const Vec3& a, const Vec3& b);
float dot(const Vec3& a, const Vec3& b);

}  // namespace vec3

}  // namespace quarix
