#pragma once
// Record layouts shared by the code generator and the natives. The code
// generator builds the same structs as LLVM types; tests compare the two.
// Records that hold pointers keep their field order with native pointers;
// pointer-free records keep their exact bytes.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace quarix {

// The header that opens every script object record: the members "NAMEREF",
// "LAYER" and "type" that class "object" declares, in that order.
struct ObjectHeaderLayout {
  int32_t nameRef;  // interned name id, -1 for none
  void* layer;      // the owning Layer
  int32_t type;     // TypeCode of the record's class
};
static_assert(offsetof(ObjectHeaderLayout, nameRef) == 0);
static_assert(offsetof(ObjectHeaderLayout, layer) == 8);
static_assert(offsetof(ObjectHeaderLayout, type) == 16);
static_assert(sizeof(ObjectHeaderLayout) == 24);

// The boxed variant behind a "var" value: struct {i32, struct {i64}}.
struct VarLayout {
  int32_t type;
  union {
    int64_t integer;
    double real;
    void* pointer;
  } payload;
};
static_assert(offsetof(VarLayout, type) == 0);
static_assert(offsetof(VarLayout, payload) == 8);
static_assert(sizeof(VarLayout) == 16);

// One 8-byte value cell of a script map.
union MapCellLayout {
  int64_t integer;
  uint64_t unsignedInteger;
  double real64;
  float real32;
  void* pointer;  // a ScriptString, a nested map handle or an array's address
};
static_assert(sizeof(MapCellLayout) == 8);

// The record behind a map value.
struct MapHandleLayout {
  int32_t elementType;
  bool outOfLine;        // the element is a reference to a fixed array
  uint32_t elementSize;  // that array's byte size, else 0
  // The capacity of integerMap's dense part for elements kept in the
  // cell, else 0: compiled code tests a key against it first.
  uint32_t denseCapacity;
  void* integerMap;
  void* stringMap;
};
static_assert(offsetof(MapHandleLayout, elementType) == 0);
static_assert(offsetof(MapHandleLayout, outOfLine) == 4);
static_assert(offsetof(MapHandleLayout, elementSize) == 8);
static_assert(offsetof(MapHandleLayout, denseCapacity) == 12);
static_assert(offsetof(MapHandleLayout, integerMap) == 16);
static_assert(offsetof(MapHandleLayout, stringMap) == 24);
static_assert(sizeof(MapHandleLayout) == 32);

// The dense part of a map's integer keys (keys 0 .. capacity-1, values
// inline), at the very start of the record `integerMap` points to, so that
// compiled code reaches a key inside it without a call. Its cells sit in
// chunks that never move: chunk 0 holds keys 0..15, chunk c > 0 holds
// keys 16 << (c-1) .. (16 << c) - 1; one bit per key says which are present.
// A cell whose key is absent reads zero.
struct DenseCellsLayout {
  MapCellLayout** chunks;
  uint64_t* presence;
  uint32_t capacity;
  uint32_t present;  // keys present
};
static_assert(offsetof(DenseCellsLayout, chunks) == 0);
static_assert(offsetof(DenseCellsLayout, presence) == 8);
static_assert(offsetof(DenseCellsLayout, capacity) == 16);
static_assert(offsetof(DenseCellsLayout, present) == 20);

inline constexpr uint32_t kDenseFirstChunk = 16;

// The chunk of a key of the dense part and the first key of a chunk.
constexpr int denseChunkOf(uint32_t key) {
  if (key < kDenseFirstChunk) return 0;
  return std::bit_width(key) - std::bit_width(kDenseFirstChunk) + 1;
}
constexpr uint32_t denseChunkStart(int chunk) { return chunk == 0 ? 0 : kDenseFirstChunk << (chunk - 1); }
static_assert(denseChunkOf(15) == 0 && denseChunkOf(16) == 1 && denseChunkOf(31) == 1 && denseChunkOf(32) == 2);
static_assert(denseChunkStart(1) == 16 && denseChunkStart(2) == 32 && denseChunkOf(0x7fffffff) == 27);

// Members of type string, map, object or untyped pointer are one pointer.
using PointerMemberLayout = void*;
static_assert(sizeof(PointerMemberLayout) == 8);

// Pointer-free value types: exact bytes.
struct Vec2Layout { float x, y; };
struct Vec3Layout { float x, y, z; };
struct Vec4Layout { float x, y, z, w; };
struct Mat3Layout { float m[9]; bool identity; };
struct Mat4Layout { float m[16]; bool identity; };
struct VertexLayout {
  Vec3Layout position;
  Vec2Layout texture;
  Vec3Layout normal;
  Vec3Layout tangent;
  Vec3Layout binormal;
  uint32_t color;
};
struct Vec3TrackLayout { int32_t time; Vec3Layout value; };
struct QuatTrackLayout { int32_t time; Vec4Layout value; };
static_assert(sizeof(Vec2Layout) == 8);
static_assert(sizeof(Vec3Layout) == 12);
static_assert(sizeof(Vec4Layout) == 16);
static_assert(sizeof(Mat3Layout) == 40);
static_assert(sizeof(Mat4Layout) == 68);
static_assert(offsetof(Mat4Layout, identity) == 64);
static_assert(sizeof(VertexLayout) == 60);
static_assert(offsetof(VertexLayout, color) == 56);
static_assert(sizeof(Vec3TrackLayout) == 16);
static_assert(sizeof(QuatTrackLayout) == 20);

// bone_weight: uint16, real32, pointer to the next weight.
struct BoneWeightLayout {
  uint16_t bone;
  float weight;
  BoneWeightLayout* next;
};
static_assert(offsetof(BoneWeightLayout, weight) == 4);
static_assert(offsetof(BoneWeightLayout, next) == 8);
static_assert(sizeof(BoneWeightLayout) == 16);

// One curve of a bone: its segment count, then its segments of four points.
struct BoneCurveLayout {
  int32_t count;
  Vec2Layout* segments;
};

// bone: the two names (script strings), the rest transform, the three key
// tracks with their counts, the hierarchy links, the rest and posed
// matrices and ten curves.
struct BoneLayout {
  void* name;
  void* parentName;
  Vec3Layout position;
  Vec4Layout rotation;
  Vec3Layout scale;
  int32_t positionTrackCount;
  Vec3TrackLayout* positionTrack;
  int32_t rotationTrackCount;
  QuatTrackLayout* rotationTrack;
  int32_t scaleTrackCount;
  Vec3TrackLayout* scaleTrack;
  BoneLayout* sibling;
  BoneLayout* parent;
  BoneLayout* children;
  Mat4Layout baseMatrix;
  Mat4Layout matrix;
  BoneCurveLayout curves[10];
};
static_assert(offsetof(BoneLayout, positionTrack) == 64);
static_assert(offsetof(BoneLayout, sibling) == 104);
static_assert(offsetof(BoneLayout, baseMatrix) == 128);
static_assert(offsetof(BoneLayout, matrix) == 196);
static_assert(offsetof(BoneLayout, curves) == 264);
static_assert(sizeof(BoneLayout) == 424);

}  // namespace quarix
