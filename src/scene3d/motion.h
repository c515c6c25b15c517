#pragma once
// A skeletal motion clip: bones in a hierarchy, each with key tracks or
// curves, posed at a time (each bone's `matrix`), blended with another
// motion, or put in its rest pose (`baseMatrix`).
//
// A motion owns its bones and their key arrays and curves; deleting it, or
// clearing its bones, frees them. Bone records handed out (findBone, the
// bone list) live as long as the motion.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene3d/bone.h"

namespace quarix {

// How a bone's tracks make its local transform at a time t, with p(t) and
// r(t) its sampled position and rotation.
enum MotionKind : int32_t {
  kMotionUnset = 0,
  // Model skeletons whose keys move the rest pose: rest ∘ (r(t), p(t)).
  kMotionRelativeSkeleton = 2,
  // Model skeletons whose keys are the whole local transform: (r(t), p(t)).
  kMotionAbsoluteSkeleton = 3,
  // Model files with an empty skeleton: no bones.
  kMotionWithoutBones = 4,
  // HTR and packaged motions: (rotation ⊗ r(t), position + p(t)).
  kMotionKeyed = 5,
  // The animation mixer's own motion: it writes each bone's matrix itself.
  kMotionMixed = 6,
};

class Motion {
public:
  Motion() = default;
  ~Motion();
  Motion(const Motion&) = delete;
  Motion& operator=(const Motion&) = delete;

  // A new zero-filled bone appended to `bones`; null when out of memory (logged).
  Bone* addBone();
  // Frees every bone and empties the list, the map and `root`.
  void clearBones();

  // Poses every bone at the time: `time` is set, each bone's `matrix` is its
  // parent's matrix (the identity for a root) times its local transform.
  // Motions of other kinds than 2, 3 and 5 are left as they are.
  void evaluate(float time, bool looping);
  // The rest pose of kinds 2, 3 and 5 into every bone's `baseMatrix`.
  void computeBaseMatrices();
  // Kind 5 only: poses this motion's bones as a mix of this motion at its
  // `time` and the bone of the same name in `other` at other's `time`, the
  // other's weight being b / (a + b). Bones `other` lacks keep this motion's
  // values. Both are sampled with wrap-around.
  void blendWith(const Motion& other, float a, float b);
  // The bone of exactly that name: through `bonesByName` when it is filled,
  // else the first in `bones`. Null when there is none.
  Bone* findBone(std::u16string_view name) const;
  // Links the bones by their parent names and fills `bonesByName` (the
  // first bone of a name wins). A parent that is missing, or that would
  // make a bone its own ancestor, is logged and the bone becomes a root.
  void buildHierarchy();

  // Calls visit(bone, parent) for each bone reachable from `root`, every
  // parent before its children; parent is null for the roots. A walk makes
  // at most as many visits as there are bones, even through damaged links.
  template <typename Visit>
  void walkHierarchy(Visit visit) const;

  std::u16string name;
  int32_t kind = kMotionUnset;
  Bone* root = nullptr;  // the first root; further roots follow it through `sibling`
  std::vector<Bone*> bones;
  std::map<std::u16string, Bone*, std::less<>> bonesByName;
  float time = 0.0f;    // of the last evaluation
  float length = 0.0f;  // the largest key frame, 0 without keys

private:
  mutable std::vector<std::pair<Bone*, Bone*>> pending_;  // the walk's stack, kept to spare allocations
};

template <typename Visit>
void Motion::walkHierarchy(Visit visit) const {
  // Links come from buildHierarchy, which makes a tree; the budget only
  // keeps a walk finite should they be damaged.
  size_t budget = bones.size();
  pending_.clear();
  for (Bone* r = root; r != nullptr && pending_.size() < budget; r = r->sibling) pending_.emplace_back(r, nullptr);
  while (!pending_.empty() && budget != 0) {
    const auto [bone, parent] = pending_.back();
    pending_.pop_back();
    --budget;
    visit(*bone, parent);
    for (Bone* child = bone->children; child != nullptr && pending_.size() < bones.size(); child = child->sibling) {
      pending_.emplace_back(child, bone);
    }
  }
  pending_.clear();
}

}  // namespace quarix
