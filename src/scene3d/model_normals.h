#pragma once
// The tangent-frame step shared by the flat and smooth normal generation of
// Model (scene3d/model.h).

#include "objects/values/value_types.h"

namespace quarix {

// Makes t and b orthogonal to the unit normal n and to each other, n
// unchanged. When one of them collapses it is rebuilt from the other, and
// when both do, from n and whichever axis is further from n; those rebuilt
// vectors are left unnormalised.
void orthonormalizeTangentFrame(const Vec3& n, Vec3& t, Vec3& b);

}  // namespace quarix
