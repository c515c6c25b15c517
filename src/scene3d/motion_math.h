#pragma once
// The transform arithmetic of posing: rigid matrices from a rotation and a
// translation, their products, and Euler angles of a rotation.

#include "objects/values/value_types.h"

namespace quarix {

// The rotation matrix of q with p as its translation; identity flag cleared.
void rigidTransform(const Quat& q, const Vec3& p, Mat4& out);
// out := a·b (b applied first) for matrices whose last row is 0 0 0 1, as
// every pose matrix is; identity flag cleared. out may not alias a or b.
void affineProduct(const Mat4& a, const Mat4& b, Mat4& out);
// Euler angles in radians, x applied first, then y, then z (the inverse of
// quat::fromEuler for unit quaternions, within the asin's range).
Vec3 quatToEuler(const Quat& q);

}  // namespace quarix
