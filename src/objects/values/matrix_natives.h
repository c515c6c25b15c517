#pragma once
// The natives of mat4 and quat. Conventions as for the vectors: operands by
// reference, results in fresh collected records, in-place natives write
// their first operand. "nt" is valueIsNull (vector_natives.h).

#include "objects/values/value_types.h"
#include "script/script_string.h"

namespace quarix {

// mat4
ScriptString* mat4TypeOf(const Mat4* a);             // "typeof"
Mat4* mat4FromReal(float s);                         // "to": every element s
void mat4AssignQuat(Mat4* a, const Quat* q);         // "aS" from quat
Mat4* mat4Add(const Mat4* a, const Mat4* b);         // "pl"
Mat4* mat4Subtract(const Mat4* a, const Mat4* b);    // "mi"
Mat4* mat4Multiply(Mat4* a, Mat4* b);                // "ml": a·b with the identity shortcuts
// "eq": true when both flags are set, else when all elements are equal.
bool mat4Equal(const Mat4* a, const Mat4* b);
bool mat4NotEqual(const Mat4* a, const Mat4* b);     // "ne"
Mat4* mat4Negate(const Mat4* a);                     // "ng": every element negated
void mat4Assign(Mat4* a, const Mat4* b);             // "aS"
void mat4AddAssign(Mat4* a, const Mat4* b);          // "pL"
void mat4SubtractAssign(Mat4* a, const Mat4* b);     // "mI"
void mat4MultiplyAssign(Mat4* a, Mat4* b);           // "mL": a := a·b

// quat
ScriptString* quatTypeOf(const Quat* p);             // "typeof"
Quat* quatAdd(const Quat* p, const Quat* q);         // "pl"
Quat* quatSubtract(const Quat* p, const Quat* q);    // "mi"
Quat* quatMultiplyNative(const Quat* p, const Quat* q);  // "ml": p·q
bool quatEqual(const Quat* p, const Quat* q);        // "eq"
bool quatNotEqual(const Quat* p, const Quat* q);     // "ne"
Quat* quatNegate(const Quat* p);                     // "ng"
void quatAssign(Quat* p, const Quat* q);             // "aS"
void quatAssignEuler(Quat* p, const Vec3* e);        // "aS" from vec3 (radians)
void quatAssignMatrix(Quat* p, const Mat4* m);       // "aS" from mat4
void quatAddAssign(Quat* p, const Quat* q);          // "pL"
void quatSubtractAssign(Quat* p, const Quat* q);     // "mI"
void quatMultiplyAssign(Quat* p, const Quat* q);     // "mL": p := p·q, the same product as "ml"
void quatNormalizeNative(Quat* p);                   // "normalize"
void quatInverse(Quat* p);                           // "inverse": the conjugate

// vertex
ScriptString* vertexTypeOf(const Vertex* v);         // "typeof"
void vertexAssign(Vertex* a, const Vertex* b);       // "aS": all 60 bytes

}  // namespace quarix
