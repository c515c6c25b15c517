#pragma once
// The pointer-free script value types as native records. Their bytes are the
// script layout: compiled code, the natives and the renderers share them.
//
// mat4 keeps its sixteen elements column by column: element (row r,
// column c) sits at index 4c + r, points are column vectors and the
// translation is in elements 12, 13 and 14. The identity flag caches a
// successful identity test; a cleared flag says nothing.

#include <cstddef>
#include <cstdint>

#include "script/record_layouts.h"
#include "script/type_code.h"

namespace quarix {

struct Vec2 {
  float x, y;
};
struct Vec3 {
  float x, y, z;
};
struct Vec4 {
  float x, y, z, w;
};
// The vector part first, the scalar w last.
struct Quat {
  float x, y, z, w;
};
struct Mat4 {
  float m[16];
  bool identity;
};
struct Vertex {
  Vec3 position;
  Vec2 texcoord0;
  Vec3 normal;
  Vec3 tangent;
  Vec3 binormal;
  uint32_t diffuse;  // 0xRRGGBBAA
};
struct Vec3TrackKey {
  int32_t frame;
  Vec3 value;
};
struct QuatTrackKey {
  int32_t frame;
  Quat value;
};

// The script type of each record, for the native binder: a pointer to one
// of them is an operand of that type.
template <typename Record>
struct ValueTypeCode;
template <> struct ValueTypeCode<Vec2> { static constexpr TypeCode value = kTypeVec2; };
template <> struct ValueTypeCode<Vec3> { static constexpr TypeCode value = kTypeVec3; };
template <> struct ValueTypeCode<Vec4> { static constexpr TypeCode value = kTypeVec4; };
template <> struct ValueTypeCode<Quat> { static constexpr TypeCode value = kTypeQuat; };
template <> struct ValueTypeCode<Mat4> { static constexpr TypeCode value = kTypeMat4; };
template <> struct ValueTypeCode<Vertex> { static constexpr TypeCode value = kTypeVertex; };
template <> struct ValueTypeCode<Vec3TrackKey> { static constexpr TypeCode value = kTypeVec3Track; };
template <> struct ValueTypeCode<QuatTrackKey> { static constexpr TypeCode value = kTypeQuatTrack; };

static_assert(sizeof(Vec2) == sizeof(Vec2Layout));
static_assert(sizeof(Vec3) == sizeof(Vec3Layout));
static_assert(sizeof(Vec4) == sizeof(Vec4Layout));
static_assert(sizeof(Quat) == 16 && offsetof(Quat, w) == 12);
static_assert(sizeof(Mat4) == sizeof(Mat4Layout));
static_assert(offsetof(Mat4, identity) == offsetof(Mat4Layout, identity));
static_assert(sizeof(Vertex) == 60);
static_assert(offsetof(Vertex, texcoord0) == 12);
static_assert(offsetof(Vertex, normal) == 20);
static_assert(offsetof(Vertex, tangent) == 32);
static_assert(offsetof(Vertex, binormal) == 44);
static_assert(offsetof(Vertex, diffuse) == 56);
static_assert(sizeof(Vec3TrackKey) == sizeof(Vec3TrackLayout));
static_assert(sizeof(QuatTrackKey) == sizeof(QuatTrackLayout));
static_assert(offsetof(QuatTrackKey, value) == 4);

// A fresh record for a native's value result, on the collected heap; null
// (after a log line naming the native) when the heap is exhausted.
void* newValueRecord(size_t size, const char* native);
template <typename T>
T* newValue(const char* native) {
  return static_cast<T*>(newValueRecord(sizeof(T), native));
}

// Logs "<native>: null operand" once per call and answers whether every
// operand is present; natives return early on false.
bool operandsPresent(const char* native, const void* a, const void* b = reinterpret_cast<const void*>(1));

}  // namespace quarix
