/*
 * Creates and frees bone records and samples a bone's position or rotation at a given time. Each
 * sampler picks one source for the whole value: the Bezier curves when the full set is present,
 * otherwise the key track. A record owns its key arrays and curve segments, so deleteBone frees
 * those before the record itself.
 */
#include "scene3d/bone.h"

#include <cstring>

#include "objects/values/matrix_ops.h"
#include "objects/values/tracks.h"
#include "scene3d/bezier.h"
#include "support/log.h"
#include "support/memory.h"

namespace quarix {

namespace {

constexpr const char* kSource = "scene3d\\bone";

bool hasCurve(const Bone& bone, int32_t slot) {
  return bone.curves[slot].count > 0 && bone.curves[slot].segments != nullptr;
}

float curveValue(const Bone& bone, int32_t slot, float time) {
  return bezierCurveValue(bone.curves[slot].count, bone.curves[slot].segments, time);
}

}  // namespace

Bone* newBone() {
  auto* bone = static_cast<Bone*>(gcMallocUncollectable(sizeof(Bone)));
  if (bone == nullptr) {
    logPrintf(kLogError, "newBone: out of memory");
    return nullptr;
  }
  // Zero counts and null segments make hasCurve false for every slot, so a bone not yet filled
  // samples from its tracks.
  std::memset(static_cast<void*>(bone), 0, sizeof(Bone));
  return bone;
}

void deleteBone(Bone* bone) {
  if (bone == nullptr) return;
  trackedFree(bone->positionTrack, kSource);
  trackedFree(bone->rotationTrack, kSource);
  trackedFree(bone->scaleTrack, kSource);
  for (BezierCurve& curve : bone->curves) trackedFree(curve.segments, kSource);
  // Linked parent, sibling and child bones are not freed; whoever deletes a tree must read the
  // links before this call.
  gcFreeUncollectable(bone);
}

bool boneHasPositionCurves(const Bone& bone) {
  return hasCurve(bone, kCurvePositionX) && hasCurve(bone, kCurvePositionY) && hasCurve(bone, kCurvePositionZ);
}

bool boneHasRotationCurves(const Bone& bone) {
  return hasCurve(bone, kCurveRotationX) && hasCurve(bone, kCurveRotationY) && hasCurve(bone, kCurveRotationZ) &&
         hasCurve(bone, kCurveRotationW);
}

Vec3 boneSamplePosition(const Bone& bone, float time, bool looping, int32_t* hint) {
  // One missing curve sends all three axes to the track. Curves ignore `looping` and `hint`: a
  // time outside them holds the first or last value.
  if (boneHasPositionCurves(bone)) {
    return {curveValue(bone, kCurvePositionX, time), curveValue(bone, kCurvePositionY, time),
            curveValue(bone, kCurvePositionZ, time)};
  }
  Vec3 position{};
  evaluateVec3Track(trackSpan(bone.positionTrack, bone.positionTrackCount), &position, time, looping ? kTrackLoops : 0,
                    hint);
  return position;
}

Quat boneSampleRotation(const Bone& bone, float time, bool looping, int32_t* hint) {
  if (boneHasRotationCurves(bone)) {
    Quat rotation{curveValue(bone, kCurveRotationX, time), curveValue(bone, kCurveRotationY, time),
                  curveValue(bone, kCurveRotationZ, time), curveValue(bone, kCurveRotationW, time)};
    // The four components are interpolated independently, so the result is generally not of unit
    // length.
    quat::normalize(rotation);
    return rotation;
  }
  Quat rotation{};
  evaluateQuatTrack(trackSpan(bone.rotationTrack, bone.rotationTrackCount), &rotation, time, looping ? kTrackLoops : 0,
                    hint);
  return rotation;
}

}  // namespace quarix
