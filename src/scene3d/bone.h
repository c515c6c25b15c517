#pragma once
// The bone record of motions (the script value type `bone`) and the
// sampling of a bone's position and rotation at a time, from its cubic
// Bezier curves when it has them, else from its key tracks.

#include <cstddef>
#include <cstdint>

#include "objects/values/value_types.h"
#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

// One cubic segment: x is the time, y the value.
struct BezierSegment {
  Vec2 p0, p1, p2, p3;
};

// A curve: its segments, consecutive ones sharing their end and start points.
struct BezierCurve {
  int32_t count;
  BezierSegment* segments;
};

// The ten curves of a bone, in record order.
enum BoneCurveSlot : int32_t {
  kCurvePositionX = 0,
  kCurvePositionY,
  kCurvePositionZ,
  kCurveRotationX,
  kCurveRotationY,
  kCurveRotationZ,
  kCurveRotationW,
  kCurveScaleX,
  kCurveScaleY,
  kCurveScaleZ,
  kBoneCurveCount,
};

struct Bone {
  ScriptString* name;
  ScriptString* parentName;  // empty for a root
  Vec3 position;             // rest translation
  Quat rotation;             // rest rotation
  Vec3 scale;                // read, never applied
  int32_t positionTrackCount;
  Vec3TrackKey* positionTrack;
  int32_t rotationTrackCount;
  QuatTrackKey* rotationTrack;
  int32_t scaleTrackCount;
  Vec3TrackKey* scaleTrack;
  Bone* sibling;   // next bone of the same parent, or the next root
  Bone* parent;
  Bone* children;  // the first child
  Mat4 baseMatrix; // rest pose
  Mat4 matrix;     // pose at the last evaluation
  BezierCurve curves[kBoneCurveCount];
};
static_assert(sizeof(Bone) == sizeof(BoneLayout));
static_assert(offsetof(Bone, positionTrack) == offsetof(BoneLayout, positionTrack));
static_assert(offsetof(Bone, scaleTrack) == offsetof(BoneLayout, scaleTrack));
static_assert(offsetof(Bone, sibling) == offsetof(BoneLayout, sibling));
static_assert(offsetof(Bone, baseMatrix) == offsetof(BoneLayout, baseMatrix));
static_assert(offsetof(Bone, matrix) == offsetof(BoneLayout, matrix));
static_assert(offsetof(Bone, curves) == offsetof(BoneLayout, curves));
static_assert(sizeof(BezierCurve) == sizeof(BoneCurveLayout));
static_assert(sizeof(BezierSegment) == 4 * sizeof(Vec2));

// The script value types `bone` and `bone_weight` are these records.
template <> struct ValueTypeCode<Bone> { static constexpr TypeCode value = kTypeBone; };
template <> struct ValueTypeCode<BoneWeightLayout> { static constexpr TypeCode value = kTypeBoneWeight; };

// A zero-filled bone on memory the collector scans (its names are script
// strings) but does not free; null when out of memory (logged).
Bone* newBone();
// Frees the bone's key arrays and curves, then the bone. Null is ignored.
void deleteBone(Bone* bone);

// Whether all three position curves, or all four rotation curves, are there.
bool boneHasPositionCurves(const Bone& bone);
bool boneHasRotationCurves(const Bone& bone);

// The position at a time: from the three position curves when all are
// present, else from the position track ((0, 0, 0) without keys). `hint`,
// when given, carries the track's key from one search to the next
// (objects/values/tracks.h).
Vec3 boneSamplePosition(const Bone& bone, float time, bool looping, int32_t* hint = nullptr);
// The rotation at a time: from the four rotation curves when all are
// present, normalised (a zero quaternion stays zero), else from the
// rotation track ((0, 0, 0, 1) without keys).
Quat boneSampleRotation(const Bone& bone, float time, bool looping, int32_t* hint = nullptr);

}  // namespace quarix
