// Evaluating keyframe tracks at a time: the arithmetic part of tracks.h,
// which the 3-D scene uses without the rest of the runtime library.
#include <cmath>

#include "objects/values/matrix_ops.h"
#include "objects/values/tracks.h"

namespace quarix {

namespace {

// The keys to blend at a time and the weight of the second one.
struct Segment {
  int32_t first = 0;
  int32_t second = 0;
  float weight = 0.0f;
  bool single = false;  // no blend: the value of `first`
};

template <typename Key>
Segment findSegment(const Key* keys, int32_t count, float time, int32_t flags) {
  const float firstFrame = static_cast<float>(keys[0].frame);
  const float lastFrame = static_cast<float>(keys[count - 1].frame);
  if (time <= firstFrame) return Segment{0, 0, 0.0f, true};
  if (time >= lastFrame) {
    if (!(flags & kTrackLoops)) return Segment{count - 1, count - 1, 0.0f, true};
    const double period = static_cast<double>(lastFrame) - firstFrame + 1.0;
    time = static_cast<float>(firstFrame + std::fmod(static_cast<double>(time) - firstFrame, period));
  }
  if (time >= lastFrame) {
    // Between the last key and the loop's return to the first: one frame.
    return Segment{count - 1, 0, time - lastFrame, false};
  }
  // The last key at or before the time.
  int32_t lo = 0, hi = count - 1;
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (static_cast<float>(keys[mid].frame) <= time) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const float span = static_cast<float>(keys[lo + 1].frame - keys[lo].frame);
  return Segment{lo, lo + 1, (time - static_cast<float>(keys[lo].frame)) / span, false};
}

}  // namespace

void evaluateVec3Track(const Vec3TrackKey* keys, int32_t count, Vec3* out, float time, int32_t flags) {
  if (!out) return;
  if (count <= 0 || !keys) {
    *out = Vec3{0, 0, 0};
    return;
  }
  if (count == 1) {
    *out = keys[0].value;
    return;
  }
  const Segment s = findSegment(keys, count, time, flags);
  const Vec3& a = keys[s.first].value;
  if (s.single) {
    *out = a;
    return;
  }
  const Vec3& b = keys[s.second].value;
  const float u = s.weight;
  *out = Vec3{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), a.z + u * (b.z - a.z)};
}

void evaluateQuatTrack(const QuatTrackKey* keys, int32_t count, Quat* out, float time, int32_t flags) {
  if (!out) return;
  if (count <= 0 || !keys) {
    *out = Quat{0, 0, 0, 1};
    return;
  }
  if (count == 1) {
    *out = keys[0].value;
    return;
  }
  const Segment s = findSegment(keys, count, time, flags);
  if (s.single) {
    *out = keys[s.first].value;
    return;
  }
  *out = quat::slerp(keys[s.first].value, keys[s.second].value, s.weight);
}

}  // namespace quarix
