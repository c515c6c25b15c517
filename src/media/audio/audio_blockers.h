#pragma once
// Box-shaped blockers between the listener and 3-D sounds: a sound heard
// through a box's faces keeps, for each face its straight path from the
// listener crosses, (1 - occlusion) of its direct sound and (1 - reverb
// occlusion) of what reaches the effects. Boxes are kept for the process
// and used on the window thread.

#include <cstdint>

#include "media/audio/output/audio_output.h"

namespace quarix {

struct AudioBox {
  AudioVector low, high;  // opposite corners, low <= high on each axis
  float directOcclusion = 1.0f;
  float reverbOcclusion = 1.0f;
};

// How many of the box's faces the segment from `from` to `to` crosses:
// 0, 1 (one end inside) or 2.
int facesCrossed(const AudioBox& box, const AudioVector& from, const AudioVector& to);

// A new box, its corners given from a point of its own, and its number
// (never 0). It is placed at the origin until moved.
uint32_t addAudioBlocker(const AudioBox& box);
// Places the box's own point at `at`.
void moveAudioBlocker(uint32_t id, const AudioVector& at);
void removeAudioBlocker(uint32_t id);

struct AudioOcclusion {
  float direct = 1.0f;  // what is let through: 1 all
  float reverb = 1.0f;
};
// What the boxes let through between the two points.
AudioOcclusion occlusionBetween(const AudioVector& listener, const AudioVector& source);

}  // namespace quarix
