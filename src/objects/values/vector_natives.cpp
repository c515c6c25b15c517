/*
 * Applies arithmetic, comparisons, assignments and length measures to vectors of two, three or
 * four floats through one set of templates. Operands are copied into plain float arrays, worked on
 * component by component, and the outcome is stored in a newly allocated record or back in the
 * first operand. The shared helpers take the native's name and a small lambda, so the null check
 * and the handling of a failed allocation sit in one place for most operators. The instantiations
 * near the end supply the definitions that the header declares as extern.
 */
#include "objects/values/vector_natives.h"

#include <array>
#include <cmath>
#include <cstring>

#include "objects/values/matrix_ops.h"

namespace quarix {

namespace {

// Counts components by size, so T must consist of floats alone with no padding: an 8-byte vector
// gives 2.
template <typename T>
constexpr size_t kCount = sizeof(T) / sizeof(float);

template <typename T>
using Components = std::array<float, kCount<T>>;

// Copying the bytes avoids reading a struct through a float pointer, which the aliasing rules do
// not allow as array access.
template <typename T>
Components<T> load(const T& v) {
  Components<T> c;
  std::memcpy(c.data(), &v, sizeof(T));
  return c;
}

template <typename T>
void store(T& v, const Components<T>& c) {
  std::memcpy(&v, c.data(), sizeof(T));
}

// The primary template holds null, so a further vector type needs its own specialization before
// typeOf is instantiated for it.
template <typename T>
constexpr const char* kTypeName = nullptr;
template <>
constexpr const char* kTypeName<Vec2> = "vec2";
template <>
constexpr const char* kTypeName<Vec3> = "vec3";
template <>
constexpr const char* kTypeName<Vec4> = "vec4";

// Both operands are read into locals before newValue runs, so nothing after the allocation depends
// on a or b. A failed allocation is passed on as null.
template <typename T, typename Op>
T* binaryResult(const char* native, const T* a, const T* b, Op op) {
  if (!operandsPresent(native, a, b)) return nullptr;
  const Components<T> x = load(*a), y = load(*b);
  Components<T> r;
  for (size_t i = 0; i < r.size(); ++i) r[i] = op(x[i], y[i]);
  T* result = newValue<T>(native);
  if (result) store(*result, r);
  return result;
}

// The result is stored only after both operands have been read, so a and b may be the same record:
// v -= v gives zeros for finite components.
template <typename T, typename Op>
void binaryInPlace(const char* native, T* a, const T* b, Op op) {
  if (!operandsPresent(native, a, b)) return;
  Components<T> x = load(*a);
  const Components<T> y = load(*b);
  for (size_t i = 0; i < x.size(); ++i) x[i] = op(x[i], y[i]);
  store(*a, x);
}

// True when the comparison holds for every component pair.
template <typename T, typename Op>
bool everyComponent(const char* native, const T* a, const T* b, Op op) {
  if (!operandsPresent(native, a, b)) return false;
  const Components<T> x = load(*a), y = load(*b);
  for (size_t i = 0; i < x.size(); ++i) {
    // The first failing pair decides. A NaN component fails every test passed in here, equality
    // included.
    if (!op(x[i], y[i])) return false;
  }
  return true;
}

// T cannot be deduced from Components<T>, which is an alias for an array of a computed size, so
// callers have to name it.
template <typename T>
float sumOfSquares(const Components<T>& c) {
  float sum = 0.0f;
  for (float v : c) sum += v * v;
  return sum;
}

template <typename T>
float differenceSquares(const T& a, const T& b) {
  const Components<T> x = load(a), y = load(b);
  Components<T> d;
  for (size_t i = 0; i < d.size(); ++i) d[i] = x[i] - y[i];
  return sumOfSquares<T>(d);
}

}  // namespace

template <typename T>
ScriptString* VectorNatives<T>::typeOf(const T*) {
  return scriptStringFromStdString(kTypeName<T>);
}

template <typename T>
T* VectorNatives<T>::fromReal(float s) {
  T* result = newValue<T>("to");
  if (!result) return nullptr;
  Components<T> c;
  c.fill(s);
  store(*result, c);
  return result;
}

template <typename T>
T* VectorNatives<T>::add(const T* a, const T* b) {
  return binaryResult("pl", a, b, [](float x, float y) { return x + y; });
}
template <typename T>
T* VectorNatives<T>::subtract(const T* a, const T* b) {
  return binaryResult("mi", a, b, [](float x, float y) { return x - y; });
}
// Works pair by pair: (2, 3) times (4, 5) is (8, 15). The scalar product is dotProduct.
template <typename T>
T* VectorNatives<T>::multiply(const T* a, const T* b) {
  return binaryResult("ml", a, b, [](float x, float y) { return x * y; });
}
// A zero component in b raises no error; with IEEE floats that component becomes an infinity or
// NaN.
template <typename T>
T* VectorNatives<T>::divide(const T* a, const T* b) {
  return binaryResult("dv", a, b, [](float x, float y) { return x / y; });
}

template <typename T>
bool VectorNatives<T>::equal(const T* a, const T* b) {
  return everyComponent("eq", a, b, [](float x, float y) { return x == y; });
}
template <typename T>
bool VectorNatives<T>::notEqual(const T* a, const T* b) {
  // equal also returns false for a null operand, and negating that would report null operands as
  // different. Checking here first keeps the answer false.
  if (!operandsPresent("ne", a, b)) return false;
  return !equal(a, b);
}
// This is a partial order: for (1, 5) and (2, 3) both less and greaterEqual are false, so one
// cannot be replaced by the negation of the other.
template <typename T>
bool VectorNatives<T>::less(const T* a, const T* b) {
  return everyComponent("lt", a, b, [](float x, float y) { return x < y; });
}
template <typename T>
bool VectorNatives<T>::lessEqual(const T* a, const T* b) {
  return everyComponent("le", a, b, [](float x, float y) { return x <= y; });
}
template <typename T>
bool VectorNatives<T>::greater(const T* a, const T* b) {
  return everyComponent("gt", a, b, [](float x, float y) { return x > y; });
}
template <typename T>
bool VectorNatives<T>::greaterEqual(const T* a, const T* b) {
  return everyComponent("ge", a, b, [](float x, float y) { return x >= y; });
}

template <typename T>
T* VectorNatives<T>::negate(const T* a) {
  if (!operandsPresent("ng", a)) return nullptr;
  Components<T> c = load(*a);
  for (float& v : c) v = -v;
  T* result = newValue<T>("ng");
  if (result) store(*result, c);
  return result;
}

template <typename T>
void VectorNatives<T>::assign(T* a, const T* b) {
  if (!operandsPresent("aS", a, b)) return;
  // memmove permits a and b to be the same record, as in a self-assignment.
  std::memmove(a, b, sizeof(T));
}

// Copies as many components as both types have: (1, 2, 3, 4) into a vec2 gives (1, 2), and (1, 2)
// into a vec4 gives (1, 2, 0, 0).
template <typename T>
template <typename U>
void VectorNatives<T>::assignFrom(T* a, const U* b) {
  if (!operandsPresent("aS", a, b)) return;
  const Components<U> source = load(*b);
  // The braces zero the array; without them the components that the source lacks would be
  // indeterminate.
  Components<T> c{};
  for (size_t i = 0; i < c.size() && i < source.size(); ++i) c[i] = source[i];
  store(*a, c);
}

template <typename T>
void VectorNatives<T>::addAssign(T* a, const T* b) {
  binaryInPlace("pL", a, b, [](float x, float y) { return x + y; });
}
template <typename T>
void VectorNatives<T>::subtractAssign(T* a, const T* b) {
  binaryInPlace("mI", a, b, [](float x, float y) { return x - y; });
}
template <typename T>
void VectorNatives<T>::multiplyAssign(T* a, const T* b) {
  binaryInPlace("mL", a, b, [](float x, float y) { return x * y; });
}
template <typename T>
void VectorNatives<T>::divideAssign(T* a, const T* b) {
  binaryInPlace("dV", a, b, [](float x, float y) { return x / y; });
}

template <typename T>
float VectorNatives<T>::dotProduct(const T* a, const T* b) {
  if (!operandsPresent("dot_product", a, b)) return 0.0f;
  const Components<T> x = load(*a), y = load(*b);
  float sum = 0.0f;
  for (size_t i = 0; i < x.size(); ++i) sum += x[i] * y[i];
  return sum;
}

template <typename T>
float VectorNatives<T>::distance(const T* a, const T* b) {
  if (!operandsPresent("distance", a, b)) return 0.0f;
  return std::sqrt(differenceSquares(*a, *b));
}

// Skips the square root, which is enough for comparing distances: (0, 0) to (3, 4) gives 25 where
// distance gives 5.
template <typename T>
float VectorNatives<T>::distanceSquared(const T* a, const T* b) {
  if (!operandsPresent("distance_squared", a, b)) return 0.0f;
  return differenceSquares(*a, *b);
}

template <typename T>
void VectorNatives<T>::normalize(T* a) {
  if (!operandsPresent("normalize", a)) return;
  Components<T> c = load(*a);
  const float squared = sumOfSquares<T>(c);
  // A zero vector has no direction and stays as it is, which avoids dividing by zero. Components
  // so small that their squares underflow to 0 take this exit too.
  if (squared == 0.0f) return;
  // For (3, 4) the squared length is 25 and the factor 0.2, which gives (0.6, 0.8).
  const float factor = 1.0f / std::sqrt(squared);
  for (float& v : c) v *= factor;
  store(*a, c);
}

template <typename T>
float VectorNatives<T>::length(const T* a) {
  if (!operandsPresent("length", a)) return 0.0f;
  return std::sqrt(sumOfSquares<T>(load(*a)));
}

template struct VectorNatives<Vec2>;
template struct VectorNatives<Vec3>;
template struct VectorNatives<Vec4>;
// Instantiating the struct does not instantiate its member templates, so each conversion pair must
// be listed here or its callers will not link.
template void VectorNatives<Vec2>::assignFrom<Vec3>(Vec2*, const Vec3*);
template void VectorNatives<Vec2>::assignFrom<Vec4>(Vec2*, const Vec4*);
template void VectorNatives<Vec3>::assignFrom<Vec2>(Vec3*, const Vec2*);
template void VectorNatives<Vec3>::assignFrom<Vec4>(Vec3*, const Vec4*);
template void VectorNatives<Vec4>::assignFrom<Vec2>(Vec4*, const Vec2*);
template void VectorNatives<Vec4>::assignFrom<Vec3>(Vec4*, const Vec3*);

Vec3* vec3CrossProduct(const Vec3* a, const Vec3* b) {
  if (!operandsPresent("cross_product", a, b)) return nullptr;
  Vec3* result = newValue<Vec3>("cross_product");
  if (result) *result = vec3::cross(*a, *b);
  return result;
}

// Null is a valid argument here, so there is no operandsPresent check as in the other natives.
bool valueIsNull(const void* a) { return a == nullptr; }

}  // namespace quarix
