/*
 * Keeps a numbered set of boxes and works out how much sound passes between two points.
 * occlusionBetween shifts each box to its place, has facesCrossed count the faces on the straight
 * path, and multiplies the losses together. The map is shared by all these calls without a lock.
 */
#include "media/audio/audio_blockers.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quarix {
namespace {

struct Placed {
  AudioBox box;  // its own corners
  AudioVector at;
};

// Made on first use and never destroyed, so calls during static destruction still find a live map.
std::map<uint32_t, Placed>& boxes() {
  static auto* made = new std::map<uint32_t, Placed>();
  return *made;
}
uint32_t lastId = 0;

float axis(const AudioVector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

bool inside(const AudioBox& box, const AudioVector& p) {
  for (int i = 0; i < 3; ++i) {
    if (axis(p, i) < axis(box.low, i) || axis(p, i) > axis(box.high, i)) return false;
  }
  return true;
}

}  // namespace

// Clips the segment against one axis at a time and gives 0 once nothing is left. For a box from 0
// to 1 on each axis, going from (-1, 0.5, 0.5) to (3, 0.5, 0.5) gives enter 0.25 and leave 0.5;
// both ends are outside, so 2.
int facesCrossed(const AudioBox& box, const AudioVector& from, const AudioVector& to) {
  // The part of the segment (t in 0..1) inside the slab of each axis.
  float enter = 0.0f, leave = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float start = axis(from, i), delta = axis(to, i) - start;
    const float low = axis(box.low, i), high = axis(box.high, i);
    // Nearly parallel to this pair of faces: dividing by delta would blow up, so it is enough that
    // the start lies between them.
    if (std::fabs(delta) < 1e-9f) {
      if (start < low || start > high) return 0;
      continue;
    }
    float t0 = (low - start) / delta, t1 = (high - start) / delta;
    // A path running towards lower values meets the high face first.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return 0;
  }
  // The segment touches the box here, so each end outside accounts for one face; with both ends
  // inside none is crossed.
  return (inside(box, from) ? 0 : 1) + (inside(box, to) ? 0 : 1);
}

uint32_t addAudioBlocker(const AudioBox& box) {
  AudioBox kept = box;
  // Sorting the corners lets callers give any two opposite ones; the tests above need low <= high.
  kept.low = {std::min(box.low.x, box.high.x), std::min(box.low.y, box.high.y), std::min(box.low.z, box.high.z)};
  kept.high = {std::max(box.low.x, box.high.x), std::max(box.low.y, box.high.y), std::max(box.low.z, box.high.z)};
  // Counting up before use makes the first number 1.
  boxes()[++lastId] = {kept, {}};
  return lastId;
}

void moveAudioBlocker(uint32_t id, const AudioVector& at) {
  const auto found = boxes().find(id);
  // An unknown or removed number is ignored.
  if (found != boxes().end()) found->second.at = at;
}

void removeAudioBlocker(uint32_t id) { boxes().erase(id); }

AudioOcclusion occlusionBetween(const AudioVector& listener, const AudioVector& source) {
  AudioOcclusion through;
  for (const auto& [id, placed] : boxes()) {
    AudioBox box = placed.box;
    const AudioVector& at = placed.at;
    box.low = {box.low.x + at.x, box.low.y + at.y, box.low.z + at.z};
    box.high = {box.high.x + at.x, box.high.y + at.y, box.high.z + at.z};
    const int faces = facesCrossed(box, listener, source);
    // The loss applies once per face: an occlusion of 0.5 leaves 0.5 * 0.5 = 0.25 after two faces.
    for (int i = 0; i < faces; ++i) {
      through.direct *= std::clamp(1.0f - box.directOcclusion, 0.0f, 1.0f);
      through.reverb *= std::clamp(1.0f - box.reverbOcclusion, 0.0f, 1.0f);
    }
  }
  return through;
}

}  // namespace quarix
