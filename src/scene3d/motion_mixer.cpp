/*
 * Rebuilds a motion as a weighted sum of the matrices of others. The lengths are summed in a first
 * pass because each input's local time depends on the total. Evaluating the inputs changes their
 * own time and matrices.
 */
#include "scene3d/motion_mixer.h"

#include <cmath>
#include <string>

namespace quarix {

namespace {

void addScaled(Mat4& into, const Mat4& matrix, float amount) {
  for (int i = 0; i < 16; ++i) into.m[i] += matrix.m[i] * amount;
  into.identity = false;
}

}  // namespace

void mixMotions(Motion& mixed, std::span<const MixerInput> inputs, float time, bool looping) {
  mixed.kind = kMotionMixed;
  mixed.clearBones();
  mixed.length = 0.0f;
  for (const MixerInput& input : inputs) {
    if (input.motion != nullptr) mixed.length += input.motion->length * input.amount;
  }
  for (const MixerInput& input : inputs) {
    Motion* motion = input.motion;
    if (motion == nullptr) continue;
    // Without a length the shares of the time mean nothing: every motion
    // shows its start.
    float local = time / mixed.length * motion->length;
    // Lengths 10 and 30 at amounts 0.5 make a total of 20, so time 5 becomes 2.5 in the first and
    // 7.5 in the second.
    if (!std::isfinite(local)) local = 0.0f;
    motion->evaluate(local, looping);
    for (const Bone* bone : motion->bones) {
      const std::u16string_view name = stringView(bone->name);
      auto found = mixed.bonesByName.find(name);
      if (found != mixed.bonesByName.end()) {
        addScaled(found->second->matrix, bone->matrix, input.amount);
        continue;
      }
      Bone* made = mixed.addBone();
      if (made == nullptr) return;
      made->name = copyScriptString(bone->name);
      // A new bone's matrix is zero-filled, so the sum starts from nothing.
      addScaled(made->matrix, bone->matrix, input.amount);
      mixed.bonesByName.emplace(std::u16string(name), made);
    }
  }
  // The mixed bones are not linked to each other; root only marks the first.
  mixed.root = mixed.bones.empty() ? nullptr : mixed.bones.front();
}

}  // namespace quarix
