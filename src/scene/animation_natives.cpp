#include "scene/animation_natives.h"

#include <array>
#include <cmath>

#include "objects/core/object_natives.h"
#include "scene3d/motion_cache.h"
#include "scene3d/motion_files.h"
#include "scene3d/motion_mixer.h"
#include "support/log.h"

namespace quarix {

namespace {

Motion* motionOf(const AnimationRecord* animation) { return static_cast<Motion*>(animation->motion); }

// Only mixers make motions of this kind: one in MOTION is the mixer's own,
// never a cache's shared motion.
bool isMixerMotion(const Motion* motion) { return motion != nullptr && motion->kind == kMotionMixed; }

void dropMixerMotion(AnimationRecord* animation) {
  if (isMixerMotion(motionOf(animation))) delete motionOf(animation);
  animation->motion = nullptr;
}

}  // namespace

void initAnimation(AnimationRecord* animation) {
  if (animation == nullptr) return;
  initObjectHeader(&animation->header);
  animation->filename = nullptr;
  animation->motion = nullptr;
}

void destroyAnimation(AnimationRecord*) {}

void loadAnimationMotion(AnimationRecord* animation) {
  if (animation == nullptr) return;
  // A mixer given a file lets its own motion go; it makes a new one at its
  // next update rather than rebuild the file's shared motion.
  dropMixerMotion(animation);
  if (isEmptyString(animation->filename)) return;
  MotionCachePointer entry = getMotion(toWideOrEmpty(animation->filename));
  // Animations keep their motions for the rest of the process.
  entry->setPurgeable(false);
  if (entry->load()) animation->motion = entry->motion();
}

uint32_t animationLength(AnimationRecord* animation) {
  if (animation == nullptr || motionOf(animation) == nullptr) return 0;
  const float length = motionOf(animation)->length;
  // A mixer's amounts may be negative; a length is never below 0.
  if (!(length > 0.0f)) return 0;
  if (length >= 4294967295.0f) return UINT32_MAX;
  return static_cast<uint32_t>(length);
}

void animationSaveAs(AnimationRecord* animation, const ScriptString* path) {
  if (animation == nullptr || motionOf(animation) == nullptr || isEmptyString(path)) return;
  saveMotionFile(toWideOrEmpty(path), *motionOf(animation));
}

void initAnimationMixer(AnimationMixerRecord* mixer) {
  if (mixer == nullptr) return;
  initAnimation(&mixer->base);
  for (int i = 0; i < kMixerSlots; ++i) {
    mixer->animations[i] = nullptr;
    mixer->amounts[i] = 0.0f;
  }
  mixer->dirty = false;
  mixer->ownMotion = false;
}

void destroyAnimationMixer(AnimationMixerRecord* mixer) {
  if (mixer == nullptr) return;
  dropMixerMotion(&mixer->base);
  mixer->ownMotion = false;
}

void markMixerDirty(AnimationMixerRecord* mixer) {
  if (mixer != nullptr) mixer->dirty = true;
}

void updateAnimationMixer(AnimationMixerRecord* mixer, float time, bool looping) {
  if (mixer == nullptr) return;
  Motion* own = motionOf(&mixer->base);
  if (!mixer->ownMotion || !isMixerMotion(own)) {
    own = new Motion();
    own->kind = kMotionMixed;
    mixer->base.motion = own;
    mixer->ownMotion = true;
  }
  std::array<MixerInput, kMixerSlots> inputs{};
  for (int i = 0; i < kMixerSlots; ++i) {
    const AnimationRecord* slot = mixer->animations[i];
    inputs[i] = {slot != nullptr ? motionOf(slot) : nullptr, mixer->amounts[i]};
    // A mixer among its own slots has nothing to give itself.
    if (inputs[i].motion == own) inputs[i].motion = nullptr;
  }
  mixMotions(*own, inputs, time, looping);
}

}  // namespace quarix
