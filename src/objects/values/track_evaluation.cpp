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

// The segment holding `at`, between keys lo and lo + 1.
template <typename Key>
bool holds(const Key* keys, int32_t count, int32_t lo, float at) {
  return lo >= 0 && lo + 1 < count && static_cast<float>(keys[lo].frame) <= at &&
         at < static_cast<float>(keys[lo + 1].frame);
}

// `hint`, when given, is the key found last time: the search starts there,
// since a track played forwards stays in that segment or the next.
template <typename Key>
Segment findSegment(const TrackSpan<Key>& track, float time, int32_t flags, int32_t* hint) {
  const Key* keys = track.keys;
  const int32_t count = track.count;
  const float firstFrame = track.firstFrame;
  const float lastFrame = track.lastFrame;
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
  // The last key at or before the time. Keys one frame apart (a key every
  // frame, as captured motion has) are found at once; then the hint. (A
  // time that is not a number, or frames further apart than an int32
  // counts, skip the guess.)
  int32_t lo = 0;
  const float offset = time - firstFrame;
  const int32_t everyFrame = offset >= 0.0f && offset < 2.0e9f ? static_cast<int32_t>(offset) : -1;
  if (holds(keys, count, everyFrame, time)) {
    lo = everyFrame;
  } else if (hint != nullptr && holds(keys, count, *hint, time)) {
    lo = *hint;
  } else if (hint != nullptr && holds(keys, count, *hint + 1, time)) {
    lo = *hint + 1;
  } else {
    int32_t hi = count - 1;
    while (hi - lo > 1) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (static_cast<float>(keys[mid].frame) <= time) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
  }
  if (hint != nullptr) *hint = lo;
  // In doubles: frames far apart would overflow an int32 difference.
  const double start = keys[lo].frame;
  const double span = static_cast<double>(keys[lo + 1].frame) - start;
  return Segment{lo, lo + 1, static_cast<float>((static_cast<double>(time) - start) / span), false};
}

}  // namespace

template <typename Key>
TrackSpan<Key> trackSpan(const Key* keys, int32_t count) {
  if (keys == nullptr || count <= 0) return {nullptr, 0, 0.0f, 0.0f};
  return {keys, count, static_cast<float>(keys[0].frame), static_cast<float>(keys[count - 1].frame)};
}
template TrackSpan<Vec3TrackKey> trackSpan(const Vec3TrackKey*, int32_t);
template TrackSpan<QuatTrackKey> trackSpan(const QuatTrackKey*, int32_t);

void evaluateVec3Track(const Vec3TrackKey* keys, int32_t count, Vec3* out, float time, int32_t flags) {
  evaluateVec3Track(trackSpan(keys, count), out, time, flags, nullptr);
}

void evaluateQuatTrack(const QuatTrackKey* keys, int32_t count, Quat* out, float time, int32_t flags) {
  evaluateQuatTrack(trackSpan(keys, count), out, time, flags, nullptr);
}

void evaluateVec3Track(const TrackSpan<Vec3TrackKey>& track, Vec3* out, float time, int32_t flags, int32_t* hint) {
  if (!out) return;
  if (track.count <= 0 || !track.keys) {
    *out = Vec3{0, 0, 0};
    return;
  }
  if (track.count == 1) {
    *out = track.keys[0].value;
    return;
  }
  const Segment s = findSegment(track, time, flags, hint);
  const Vec3& a = track.keys[s.first].value;
  if (s.single) {
    *out = a;
    return;
  }
  const Vec3& b = track.keys[s.second].value;
  const float u = s.weight;
  *out = Vec3{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), a.z + u * (b.z - a.z)};
}

void evaluateQuatTrack(const TrackSpan<QuatTrackKey>& track, Quat* out, float time, int32_t flags, int32_t* hint) {
  if (!out) return;
  if (track.count <= 0 || !track.keys) {
    *out = Quat{0, 0, 0, 1};
    return;
  }
  if (track.count == 1) {
    *out = track.keys[0].value;
    return;
  }
  const Segment s = findSegment(track, time, flags, hint);
  if (s.single) {
    *out = track.keys[s.first].value;
    return;
  }
  *out = quat::slerp(track.keys[s.first].value, track.keys[s.second].value, s.weight);
}

}  // namespace quarix
