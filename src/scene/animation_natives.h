#pragma once
// What the script classes animation and animation_mixer do: an animation
// holds the shared motion of its file; a mixer rebuilds a motion of its own
// from up to four animations whenever a model that plays it is updated.

#include <cstdint>

#include "scene/animation_records.h"

namespace quarix {

void initAnimation(AnimationRecord* animation);
void destroyAnimation(AnimationRecord* animation);
// The on-set native of "filename": the file's motion from the motion cache,
// loaded now and kept loaded; none when it cannot be loaded.
void loadAnimationMotion(AnimationRecord* animation);
// The motion's length in whole frames; 0 without a motion.
uint32_t animationLength(AnimationRecord* animation);
// Saves the motion by the path's extension; nothing without a motion or a path.
void animationSaveAs(AnimationRecord* animation, const ScriptString* path);

void initAnimationMixer(AnimationMixerRecord* mixer);
// Frees the mixer's own motion.
void destroyAnimationMixer(AnimationMixerRecord* mixer);
// The on-set native of the slots and amounts.
void markMixerDirty(AnimationMixerRecord* mixer);
// Rebuilds the mixer's own motion at the time (model_3d calls it before
// posing with a mixer).
void updateAnimationMixer(AnimationMixerRecord* mixer, float time, bool looping);

}  // namespace quarix
