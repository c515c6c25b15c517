#pragma once
// The column-major matrix arithmetic the OpenGL back end needs: the
// model-view product and the texture-coordinate transform.

#include "objects/values/value_types.h"

namespace quarix {

// out := a·b (out may not alias a or b); the identity flag shortcut applies.
void multiplyMatrices(const Mat4& a, const Mat4& b, Mat4& out);
// translate · scale · Rx · Ry · Rz, the rotation angles in degrees.
void buildTextureMatrix(const Vec3& translate, const Vec3& rotateDegrees, const Vec3& scale, Mat4& out);

}  // namespace quarix
