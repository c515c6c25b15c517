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
#include <vector>

#include "objects/values/tracks.h"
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

  // Code that links bones by hand, rather than with buildHierarchy, or
  // changes their tracks or curves, calls this before the motion is posed
  // again.
  void hierarchyChanged() { orderStale_ = true; }

  std::u16string name;
  int32_t kind = kMotionUnset;
  Bone* root = nullptr;  // the first root; further roots follow it through `sibling`
  std::vector<Bone*> bones;
  std::map<std::u16string, Bone*, std::less<>> bonesByName;
  float time = 0.0f;    // of the last evaluation
  float length = 0.0f;  // the largest key frame, 0 without keys

private:
  // One bone of the walk from `root`: every parent comes before its children.
  struct Step {
    Bone* bone;
    int32_t parent;  // its parent's step, -1 for a root
    int32_t index;   // its place in `bones`
  };
  // What sampling a bone needs, read once from it: its tracks' spans, the
  // keys its last searches ended at, and whether curves replace the tracks.
  struct Sampler {
    TrackSpan<Vec3TrackKey> position;
    TrackSpan<QuatTrackKey> rotation;
    int32_t positionHint = 0;
    int32_t rotationHint = 0;
    bool positionCurves = false;
    bool rotationCurves = false;
  };
  // Where `match` found a bone of the other motion, and that bone's name
  // then: while both are still there, it is the same bone.
  struct Match {
    int32_t index = -1;
    const Bone* bone = nullptr;
    const ScriptString* name = nullptr;
  };
  // The walk and the samplers, made again when the hierarchy or the bone
  // list has changed. Each reachable bone comes once, even through damaged
  // links.
  const std::vector<Step>& order() const;
  // Bone `index`'s kind-5 transform parts at a time.
  void keyedPose(int32_t index, float at, bool looping, Vec3& position, Quat& rotation) const;
  // The bone of `other` with the name of this motion's bone `index`, found
  // first where it was found the last time; index -1 when there is none.
  Match match(const Motion& other, const Bone& bone, int32_t index) const;

  mutable std::vector<Step> order_;
  mutable std::vector<Sampler> samplers_;  // one per bone
  mutable std::vector<Match> matches_;     // one per bone: where `match` found it last
  mutable bool orderStale_ = true;
  mutable const Bone* orderRoot_ = nullptr;
  mutable size_t orderBones_ = 0;
};

}  // namespace quarix
