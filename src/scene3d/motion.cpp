/*
 * Turns linked bones and their keys into matrices. order() flattens the hierarchy into steps with
 * parents before children, and computeBaseMatrices, evaluate and blendWith each walk those steps
 * once, so a parent's matrix is ready when its child needs it. The steps, samplers and remembered
 * matches are caches that even const methods rewrite, so two threads must not pose or blend with
 * the same motion at once.
 */
#include "scene3d/motion.h"

#include <cmath>
#include <unordered_map>

#include "objects/values/matrix_ops.h"
#include "scene3d/motion_math.h"

namespace quarix {

namespace {

// Mixed motions are turned away because the mixer writes their matrices, and posing them here
// would overwrite the result.
bool posable(int32_t kind) {
  return kind == kMotionRelativeSkeleton || kind == kMotionAbsoluteSkeleton || kind == kMotionKeyed;
}

// matrix := parent ∘ local, or local for a root.
void place(Mat4& matrix, const Mat4* parent, const Mat4& local) {
  if (parent == nullptr) {
    matrix = local;
    matrix.identity = false;
    return;
  }
  // affineProduct writes its result while still reading its inputs, so the matrix must be a
  // different object from the parent's and the local one.
  affineProduct(*parent, local, matrix);
}

}  // namespace

Motion::~Motion() { clearBones(); }

Bone* Motion::addBone() {
  Bone* bone = newBone();
  if (bone != nullptr) bones.push_back(bone);
  // The new bone is not linked yet: no pose reaches it until buildHierarchy or hand linking
  // connects it to root.
  orderStale_ = true;
  return bone;
}

void Motion::clearBones() {
  for (Bone* bone : bones) deleteBone(bone);
  bones.clear();
  bonesByName.clear();
  root = nullptr;
  // order_ still points at the deleted bones, and this flag makes order() rebuild it before they
  // are read.
  orderStale_ = true;
}

const std::vector<Motion::Step>& Motion::order() const {
  // Comparing root and the bone count notices a root set directly or a list that grew or shrank.
  // Relinked bones or changed tracks leave both equal, which is why they need hierarchyChanged.
  if (!orderStale_ && orderRoot_ == root && orderBones_ == bones.size()) return order_;
  order_.clear();
  std::unordered_map<const Bone*, int32_t> indexOf;
  for (size_t i = 0; i < bones.size(); ++i) indexOf.try_emplace(bones[i], static_cast<int32_t>(i));
  std::vector<bool> seen(bones.size(), false);
  // A bone not in the list, or met a second time, ends the chain it is on.
  auto take = [&](Bone* bone, int32_t parent) {
    auto found = indexOf.find(bone);
    if (found == indexOf.end() || seen[static_cast<size_t>(found->second)]) return false;
    seen[static_cast<size_t>(found->second)] = true;
    order_.push_back({bone, parent, found->second});
    return true;
  };
  for (Bone* r = root; r != nullptr && take(r, -1); r = r->sibling) {
  }
  // Breadth first: each step's children after it.
  for (size_t step = 0; step < order_.size(); ++step) {
    // order_ serves as its own queue and grows during the walk, so it is indexed afresh rather
    // than held by reference. Root A with children B and C, and D under B, gives A(-1), B(0),
    // C(0), D(1), the numbers being parent steps.
    for (Bone* child = order_[step].bone->children; child != nullptr && take(child, static_cast<int32_t>(step));
         child = child->sibling) {
    }
  }
  // Samplers go by place in `bones`, not by step, and cover unreachable bones too, since match can
  // hand keyedPose a bone outside the walk.
  samplers_.assign(bones.size(), Sampler{});
  for (size_t i = 0; i < bones.size(); ++i) {
    const Bone& bone = *bones[i];
    Sampler& sampler = samplers_[i];
    sampler.position = trackSpan(bone.positionTrack, bone.positionTrackCount);
    sampler.rotation = trackSpan(bone.rotationTrack, bone.rotationTrackCount);
    sampler.positionCurves = boneHasPositionCurves(bone);
    sampler.rotationCurves = boneHasRotationCurves(bone);
  }
  matches_.assign(bones.size(), Match{});
  orderRoot_ = root;
  orderBones_ = bones.size();
  orderStale_ = false;
  return order_;
}

// Reads samplers_, so order() must have run on this motion since its bones last changed.
void Motion::keyedPose(int32_t index, float at, bool looping, Vec3& position, Quat& rotation) const {
  const Bone& bone = *bones[static_cast<size_t>(index)];
  Sampler& sampler = samplers_[static_cast<size_t>(index)];
  const int32_t flags = looping ? kTrackLoops : 0;
  Vec3 p{};
  // Position and rotation choose separately, so a bone may have curves for one and keys for the
  // other.
  if (sampler.positionCurves) {
    p = boneSamplePosition(bone, at, looping);
  } else {
    evaluateVec3Track(sampler.position, &p, at, flags, &sampler.positionHint);
  }
  Quat r{};
  if (sampler.rotationCurves) {
    r = boneSampleRotation(bone, at, looping);
  } else {
    evaluateQuatTrack(sampler.rotation, &r, at, flags, &sampler.rotationHint);
  }
  // The sampled offset is added without being turned by the rest rotation: rest (1,0,0) and key
  // (0,2,0) give (1,2,0) whatever that rotation is.
  position = {bone.position.x + p.x, bone.position.y + p.y, bone.position.z + p.z};
  rotation = quat::multiply(bone.rotation, r);
}

void Motion::computeBaseMatrices() {
  if (!posable(kind)) return;
  const std::vector<Step>& steps = order();
  for (const Step& step : steps) {
    Bone& bone = *step.bone;
    Mat4 local{};
    if (kind == kMotionRelativeSkeleton) {
      rigidTransform(bone.rotation, bone.position, local);
    } else if (kind == kMotionAbsoluteSkeleton) {
      // Here the keys are the whole local transform, so the pose at time 0 serves as the rest
      // pose.
      rigidTransform(boneSampleRotation(bone, 0.0f, false), boneSamplePosition(bone, 0.0f, false), local);
    } else {
      Vec3 position{};
      Quat rotation{};
      keyedPose(step.index, 0.0f, false, position, rotation);
      rigidTransform(rotation, position, local);
    }
    place(bone.baseMatrix, step.parent >= 0 ? &steps[static_cast<size_t>(step.parent)].bone->baseMatrix : nullptr,
          local);
  }
}

void Motion::evaluate(float at, bool looping) {
  // Set even for kinds that are not posed; blendWith later samples each motion at this time.
  time = at;
  if (!posable(kind)) return;
  const std::vector<Step>& steps = order();
  for (const Step& step : steps) {
    Bone& bone = *step.bone;
    const Mat4* above = step.parent >= 0 ? &steps[static_cast<size_t>(step.parent)].bone->matrix : nullptr;
    Mat4 keyed{};
    if (kind == kMotionKeyed) {
      Vec3 position{};
      Quat rotation{};
      keyedPose(step.index, at, looping, position, rotation);
      rigidTransform(rotation, position, keyed);
      place(bone.matrix, above, keyed);
      continue;
    }
    Sampler& sampler = samplers_[static_cast<size_t>(step.index)];
    rigidTransform(boneSampleRotation(bone, at, looping, &sampler.rotationHint),
                   boneSamplePosition(bone, at, looping, &sampler.positionHint), keyed);
    if (kind == kMotionAbsoluteSkeleton) {
      place(bone.matrix, above, keyed);
      continue;
    }
    // Relative skeletons: a root moves its rest pose, a child its parent's
    // pose by its own rest transform first.
    if (above == nullptr) {
      // A root takes its rest transform from baseMatrix, so computeBaseMatrices must have run
      // before a relative skeleton is evaluated.
      affineProduct(bone.baseMatrix, keyed, bone.matrix);
      continue;
    }
    Mat4 rest{};
    rigidTransform(bone.rotation, bone.position, rest);
    Mat4 placed{};
    // The child's own baseMatrix would not do here, as it already contains the rest transforms of
    // its ancestors.
    affineProduct(*above, rest, placed);
    affineProduct(placed, keyed, bone.matrix);
  }
}

Motion::Match Motion::match(const Motion& other, const Bone& bone, int32_t index) const {
  // There is one memory per bone, whatever motion is asked about, so alternating between two
  // others searches by name each time.
  Match& last = matches_[static_cast<size_t>(index)];
  // Bones of a loaded motion keep their names: the same record with the
  // same name string at the same place is the bone found before.
  if (last.index >= 0 && static_cast<size_t>(last.index) < other.bones.size() &&
      other.bones[static_cast<size_t>(last.index)] == last.bone && last.bone->name == last.name) {
    // The remembered bone is dereferenced only after the other list is seen to hold its pointer,
    // so a bone deleted since then is not read.
    return last;
  }
  last = Match{};
  const Bone* found = other.findBone(stringView(bone.name));
  if (found == nullptr) return last;
  for (size_t i = 0; i < other.bones.size(); ++i) {
    // If the found bone is not in the list, the index stays -1 and the caller treats it as no
    // match.
    if (other.bones[i] == found) last = {static_cast<int32_t>(i), found, found->name};
  }
  return last;
}

void Motion::blendWith(const Motion& other, float a, float b) {
  if (kind != kMotionKeyed) return;
  // A weight the two amounts do not define leaves this motion alone.
  float w = b / (a + b);
  // Amounts 1 and 3 give 0.75; 0 and 0 give NaN, which becomes 0, and the pose is then rebuilt
  // from this motion's own keys.
  if (!std::isfinite(w)) w = 0.0f;
  const std::vector<Step>& steps = order();
  other.order();  // sizes the other's search hints
  for (const Step& step : steps) {
    Vec3 position{};
    Quat rotation{};
    keyedPose(step.index, time, true, position, rotation);
    if (const Match theirs = match(other, *step.bone, step.index); theirs.index >= 0) {
      Vec3 theirPosition{};
      Quat theirRotation{};
      other.keyedPose(theirs.index, other.time, true, theirPosition, theirRotation);
      position = {position.x + (theirPosition.x - position.x) * w, position.y + (theirPosition.y - position.y) * w,
                  position.z + (theirPosition.z - position.z) * w};
      rotation = quat::slerp(rotation, theirRotation, w);
    }
    Mat4 local{};
    rigidTransform(rotation, position, local);
    // The mix is made on local transforms, and each child is then placed on its parent's already
    // mixed matrix.
    place(step.bone->matrix, step.parent >= 0 ? &steps[static_cast<size_t>(step.parent)].bone->matrix : nullptr,
          local);
  }
}

Bone* Motion::findBone(std::u16string_view wanted) const {
  if (!bonesByName.empty()) {
    auto found = bonesByName.find(wanted);
    // Once the map is filled, a miss in it is final, even for a bone that was added to `bones`
    // later.
    return found != bonesByName.end() ? found->second : nullptr;
  }
  for (Bone* bone : bones) {
    if (bone != nullptr && stringView(bone->name) == wanted) return bone;
  }
  return nullptr;
}

}  // namespace quarix
