#pragma once
// The natives of vec2, vec3 and vec4: operators, conversions and methods.
// Value operands come by reference, reals by value; a vector result is a
// fresh collected record (null on a null operand or an exhausted heap);
// the in-place natives write into their first operand.

#include "objects/values/value_types.h"
#include "script/script_string.h"

namespace quarix {

template <typename T>
struct VectorNatives {
  static ScriptString* typeOf(const T* a);                  // "typeof"
  static T* fromReal(float s);                              // "to"
  static T* add(const T* a, const T* b);                    // "pl"
  static T* subtract(const T* a, const T* b);               // "mi"
  static T* multiply(const T* a, const T* b);               // "ml"
  static T* divide(const T* a, const T* b);                 // "dv"
  static bool equal(const T* a, const T* b);                // "eq"
  static bool notEqual(const T* a, const T* b);             // "ne"
  // Relational operators hold only when they hold for every component.
  static bool less(const T* a, const T* b);                 // "lt"
  static bool lessEqual(const T* a, const T* b);            // "le"
  static bool greater(const T* a, const T* b);              // "gt"
  static bool greaterEqual(const T* a, const T* b);         // "ge"
  static T* negate(const T* a);                             // "ng"
  static void assign(T* a, const T* b);                     // "aS"
  // "aS" from another vector type: leading components, missing ones 0.
  template <typename U>
  static void assignFrom(T* a, const U* b);
  static void addAssign(T* a, const T* b);                  // "pL"
  static void subtractAssign(T* a, const T* b);             // "mI"
  static void multiplyAssign(T* a, const T* b);             // "mL"
  static void divideAssign(T* a, const T* b);               // "dV"
  static float dotProduct(const T* a, const T* b);          // "dot_product"
  static float distance(const T* a, const T* b);            // "distance"
  static float distanceSquared(const T* a, const T* b);     // "distance_squared"
  static void normalize(T* a);                              // "normalize"
  static float length(const T* a);                          // "length"
};

extern template struct VectorNatives<Vec2>;
extern template struct VectorNatives<Vec3>;
extern template struct VectorNatives<Vec4>;

// "cross_product" of vec3: the right-handed a x b.
Vec3* vec3CrossProduct(const Vec3* a, const Vec3* b);

// "nt", shared by every vector, quat and mat4 type: true only for a null
// reference.
bool valueIsNull(const void* a);

}  // namespace quarix
