/*
 * Implements the script operators of mat4, quat and vertex on top of the mat4 and quat maths
 * functions. Apart from typeof and mat4FromReal, a native first passes its operands to
 * operandsPresent with its own name, and on failure returns null or false or leaves its target
 * unchanged. Natives that return a value put it in a record from newValue and pass a null record
 * on to the caller. Code here that writes matrix elements directly must also clear the identity
 * flag, because equality and multiplication take shortcuts on it.
 */
#include "objects/values/matrix_natives.h"

#include <cstring>

#include "objects/values/matrix_ops.h"

namespace quarix {

namespace {

// The operation is a template parameter, so add and subtract share the checks, the allocation and
// the flag handling.
template <typename Op>
Mat4* elementwise(const char* native, const Mat4* a, const Mat4* b, Op op) {
  if (!operandsPresent(native, a, b)) return nullptr;
  Mat4* result = newValue<Mat4>(native);
  if (!result) return nullptr;
  for (int i = 0; i < 16; ++i) result->m[i] = op(a->m[i], b->m[i]);
  // The new record's elements are arbitrary, so the flag must not claim an identity: the identity
  // plus itself has 2 on the diagonal.
  result->identity = false;
  return result;
}

// Each element depends only on the same element of both operands, so a and b may be the same
// matrix: adding a to itself doubles it.
template <typename Op>
void elementwiseInPlace(const char* native, Mat4* a, const Mat4* b, Op op) {
  if (!operandsPresent(native, a, b)) return;
  for (int i = 0; i < 16; ++i) a->m[i] = op(a->m[i], b->m[i]);
  a->identity = false;
}

// The caller computes the value before the record is requested, and a failed request simply yields
// null.
Quat* quatResult(const char* native, const Quat& value) {
  Quat* result = newValue<Quat>(native);
  if (result) *result = value;
  return result;
}

// A sign of 1 adds and -1 subtracts, so four natives share this formula.
Quat componentwise(const Quat& p, const Quat& q, float sign) {
  return Quat{p.x + sign * q.x, p.y + sign * q.y, p.z + sign * q.z, p.w + sign * q.w};
}

}  // namespace

ScriptString* mat4TypeOf(const Mat4*) { return scriptStringFromStdString("mat4"); }

// Fills all sixteen elements, so s = 1 gives a matrix of ones and not the identity.
Mat4* mat4FromReal(float s) {
  Mat4* result = newValue<Mat4>("to");
  if (!result) return nullptr;
  for (float& e : result->m) e = s;
  result->identity = false;
  return result;
}

void mat4AssignQuat(Mat4* a, const Quat* q) {
  if (!operandsPresent("aS", a, q)) return;
  quat::toMat4(*q, *a);
}

Mat4* mat4Add(const Mat4* a, const Mat4* b) {
  return elementwise("pl", a, b, [](float x, float y) { return x + y; });
}

Mat4* mat4Subtract(const Mat4* a, const Mat4* b) {
  return elementwise("mi", a, b, [](float x, float y) { return x - y; });
}

Mat4* mat4Multiply(Mat4* a, Mat4* b) {
  if (!operandsPresent("ml", a, b)) return nullptr;
  Mat4* result = newValue<Mat4>("ml");
  if (result) mat4::product(*a, *b, *result);
  return result;
}

bool mat4Equal(const Mat4* a, const Mat4* b) {
  if (!operandsPresent("eq", a, b)) return false;
  // Two flagged identities count as equal without comparing elements, so small differences between
  // them are ignored. Every other pair is compared exactly.
  if (mat4::flaggedIdentity(*a) && mat4::flaggedIdentity(*b)) return true;
  for (int i = 0; i < 16; ++i) {
    // Written as a negated equality so that NaN counts as different: an unflagged matrix holding
    // NaN is not equal to itself.
    if (!(a->m[i] == b->m[i])) return false;
  }
  return true;
}

bool mat4NotEqual(const Mat4* a, const Mat4* b) {
  // Checked here as well, because negating the false that mat4Equal returns for a missing operand
  // would report true. With a missing operand both "eq" and "ne" are false.
  if (!operandsPresent("ne", a, b)) return false;
  return !mat4Equal(a, b);
}

Mat4* mat4Negate(const Mat4* a) {
  if (!operandsPresent("ng", a)) return nullptr;
  Mat4* result = newValue<Mat4>("ng");
  if (!result) return nullptr;
  for (int i = 0; i < 16; ++i) result->m[i] = -a->m[i];
  result->identity = false;
  return result;
}

void mat4Assign(Mat4* a, const Mat4* b) {
  if (!operandsPresent("aS", a, b)) return;
  mat4::assign(*a, *b);
}

void mat4AddAssign(Mat4* a, const Mat4* b) {
  elementwiseInPlace("pL", a, b, [](float x, float y) { return x + y; });
}

void mat4SubtractAssign(Mat4* a, const Mat4* b) {
  elementwiseInPlace("mI", a, b, [](float x, float y) { return x - y; });
}

void mat4MultiplyAssign(Mat4* a, Mat4* b) {
  if (!operandsPresent("mL", a, b)) return;
  mat4::preMultiply(*a, *b);
}

ScriptString* quatTypeOf(const Quat*) { return scriptStringFromStdString("quat"); }

Quat* quatAdd(const Quat* p, const Quat* q) {
  if (!operandsPresent("pl", p, q)) return nullptr;
  return quatResult("pl", componentwise(*p, *q, 1.0f));
}

Quat* quatSubtract(const Quat* p, const Quat* q) {
  if (!operandsPresent("mi", p, q)) return nullptr;
  return quatResult("mi", componentwise(*p, *q, -1.0f));
}

Quat* quatMultiplyNative(const Quat* p, const Quat* q) {
  if (!operandsPresent("ml", p, q)) return nullptr;
  return quatResult("ml", quat::multiply(*p, *q));
}

// Compares components exactly, so q and -q are unequal although they describe the same rotation.
bool quatEqual(const Quat* p, const Quat* q) {
  if (!operandsPresent("eq", p, q)) return false;
  return p->x == q->x && p->y == q->y && p->z == q->z && p->w == q->w;
}

bool quatNotEqual(const Quat* p, const Quat* q) {
  if (!operandsPresent("ne", p, q)) return false;
  return !quatEqual(p, q);
}

// Flips all four components, which keeps the rotation; quatInverse leaves w alone and so reverses
// it.
Quat* quatNegate(const Quat* p) {
  if (!operandsPresent("ng", p)) return nullptr;
  return quatResult("ng", Quat{-p->x, -p->y, -p->z, -p->w});
}

void quatAssign(Quat* p, const Quat* q) {
  if (!operandsPresent("aS", p, q)) return;
  *p = *q;
}

void quatAssignEuler(Quat* p, const Vec3* e) {
  if (!operandsPresent("aS", p, e)) return;
  *p = quat::fromEuler(e->x, e->y, e->z);
}

void quatAssignMatrix(Quat* p, const Mat4* m) {
  if (!operandsPresent("aS", p, m)) return;
  *p = quat::fromMatrix(*m);
}

void quatAddAssign(Quat* p, const Quat* q) {
  if (!operandsPresent("pL", p, q)) return;
  *p = componentwise(*p, *q, 1.0f);
}

void quatSubtractAssign(Quat* p, const Quat* q) {
  if (!operandsPresent("mI", p, q)) return;
  *p = componentwise(*p, *q, -1.0f);
}

void quatMultiplyAssign(Quat* p, const Quat* q) {
  // The product is complete before p is written, so p and q may be the same quaternion.
  if (!operandsPresent("mL", p, q)) return;
  *p = quat::multiply(*p, *q);
}

void quatNormalizeNative(Quat* p) {
  if (!operandsPresent("normalize", p)) return;
  quat::normalize(*p);
}

// The conjugate undoes a rotation only for a unit quaternion, so a value of another length has to
// be normalized first.
void quatInverse(Quat* p) {
  if (!operandsPresent("inverse", p)) return;
  p->x = -p->x;
  p->y = -p->y;
  p->z = -p->z;
}

ScriptString* vertexTypeOf(const Vertex*) { return scriptStringFromStdString("vertex"); }

void vertexAssign(Vertex* a, const Vertex* b) {
  // memmove permits overlap, so assigning a vertex to itself is well defined.
  if (!operandsPresent("aS", a, b)) return;
  // Bytes, not floats: the colour word and NaN payloads stay exact.
  std::memmove(a, b, sizeof(Vertex));
}

}  // namespace quarix
