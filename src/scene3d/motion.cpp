#include "scene3d/motion.h"

#include <cmath>

#include "objects/values/matrix_ops.h"
#include "scene3d/motion_math.h"

namespace quarix {

namespace {

Vec3 plus(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// A kind-5 bone's local transform parts at a time.
struct LocalPose {
  Vec3 position;
  Quat rotation;
};

LocalPose keyedPose(const Bone& bone, float time, bool looping) {
  return {plus(bone.position, boneSamplePosition(bone, time, looping)),
          quat::multiply(bone.rotation, boneSampleRotation(bone, time, looping))};
}

// matrix := parent ∘ local, or local for a root.
void place(Mat4& matrix, const Mat4* parent, const Mat4& local) {
  if (parent == nullptr) {
    matrix = local;
    matrix.identity = false;
    return;
  }
  affineProduct(*parent, local, matrix);
}

}  // namespace

Motion::~Motion() { clearBones(); }

Bone* Motion::addBone() {
  Bone* bone = newBone();
  if (bone != nullptr) bones.push_back(bone);
  return bone;
}

void Motion::clearBones() {
  for (Bone* bone : bones) deleteBone(bone);
  bones.clear();
  bonesByName.clear();
  root = nullptr;
}

void Motion::computeBaseMatrices() {
  if (kind != kMotionRelativeSkeleton && kind != kMotionAbsoluteSkeleton && kind != kMotionKeyed) return;
  walkHierarchy([this](Bone& bone, const Bone* parent) {
    Mat4 local{};
    if (kind == kMotionRelativeSkeleton) {
      rigidTransform(bone.rotation, bone.position, local);
    } else if (kind == kMotionAbsoluteSkeleton) {
      rigidTransform(boneSampleRotation(bone, 0.0f, false), boneSamplePosition(bone, 0.0f, false), local);
    } else {
      const LocalPose pose = keyedPose(bone, 0.0f, false);
      rigidTransform(pose.rotation, pose.position, local);
    }
    place(bone.baseMatrix, parent != nullptr ? &parent->baseMatrix : nullptr, local);
  });
}

void Motion::evaluate(float at, bool looping) {
  time = at;
  if (kind != kMotionRelativeSkeleton && kind != kMotionAbsoluteSkeleton && kind != kMotionKeyed) return;
  walkHierarchy([this, at, looping](Bone& bone, const Bone* parent) {
    const Mat4* above = parent != nullptr ? &parent->matrix : nullptr;
    Mat4 keyed{};
    if (kind == kMotionKeyed) {
      const LocalPose pose = keyedPose(bone, at, looping);
      rigidTransform(pose.rotation, pose.position, keyed);
      place(bone.matrix, above, keyed);
      return;
    }
    rigidTransform(boneSampleRotation(bone, at, looping), boneSamplePosition(bone, at, looping), keyed);
    if (kind == kMotionAbsoluteSkeleton) {
      place(bone.matrix, above, keyed);
      return;
    }
    // Relative skeletons: a root moves its rest pose, a child its parent's
    // pose by its own rest transform first.
    if (above == nullptr) {
      affineProduct(bone.baseMatrix, keyed, bone.matrix);
      return;
    }
    Mat4 rest{};
    rigidTransform(bone.rotation, bone.position, rest);
    Mat4 placed{};
    affineProduct(*above, rest, placed);
    affineProduct(placed, keyed, bone.matrix);
  });
}

void Motion::blendWith(const Motion& other, float a, float b) {
  if (kind != kMotionKeyed) return;
  // A weight the two amounts do not define leaves this motion alone.
  float w = b / (a + b);
  if (!std::isfinite(w)) w = 0.0f;
  walkHierarchy([&](Bone& bone, const Bone* parent) {
    LocalPose pose = keyedPose(bone, time, true);
    if (const Bone* match = other.findBone(stringView(bone.name))) {
      const LocalPose theirs = keyedPose(*match, other.time, true);
      pose.position = {pose.position.x + (theirs.position.x - pose.position.x) * w,
                       pose.position.y + (theirs.position.y - pose.position.y) * w,
                       pose.position.z + (theirs.position.z - pose.position.z) * w};
      pose.rotation = quat::slerp(pose.rotation, theirs.rotation, w);
    }
    Mat4 local{};
    rigidTransform(pose.rotation, pose.position, local);
    place(bone.matrix, parent != nullptr ? &parent->matrix : nullptr, local);
  });
}

Bone* Motion::findBone(std::u16string_view wanted) const {
  if (!bonesByName.empty()) {
    auto found = bonesByName.find(wanted);
    return found != bonesByName.end() ? found->second : nullptr;
  }
  for (Bone* bone : bones) {
    if (bone != nullptr && stringView(bone->name) == wanted) return bone;
  }
  return nullptr;
}

}  // namespace quarix
