#pragma once
// Keyframe tracks: lists of (frame, value) keys in ascending frame order,
// evaluated at a real frame time. Bit 0 of the flags makes a track loop
// with a period one frame longer than its key span, so the last key blends
// back to the first over one frame.

#include <cstdint>

#include "objects/values/value_types.h"
#include "script/script_string.h"

namespace quarix {

inline constexpr int32_t kTrackLoops = 1;

// Linear blend of the neighbouring keys; (0, 0, 0) for no keys.
void evaluateVec3Track(const Vec3TrackKey* keys, int32_t count, Vec3* out, float time, int32_t flags);
// Spherical blend of the neighbouring keys; (0, 0, 0, 1) for no keys.
void evaluateQuatTrack(const QuatTrackKey* keys, int32_t count, Quat* out, float time, int32_t flags);
// A track with its first and last frames read once, for code that samples
// it again and again (a motion's bones every frame). No keys: count 0.
template <typename Key>
struct TrackSpan {
  const Key* keys;
  int32_t count;
  float firstFrame;
  float lastFrame;
};
template <typename Key>
TrackSpan<Key> trackSpan(const Key* keys, int32_t count);
// The same evaluations of such a track. `hint` holds the key found the last
// time (any value at first) and is updated, so that the next search starts
// there; a stale hint only costs a search.
void evaluateVec3Track(const TrackSpan<Vec3TrackKey>& track, Vec3* out, float time, int32_t flags, int32_t* hint);
void evaluateQuatTrack(const TrackSpan<QuatTrackKey>& track, Quat* out, float time, int32_t flags, int32_t* hint);

// Natives of the key types.
ScriptString* vec3TrackTypeOf(const Vec3TrackKey* key);          // "typeof"
void vec3TrackAssign(Vec3TrackKey* a, const Vec3TrackKey* b);    // "aS"
ScriptString* quatTrackTypeOf(const QuatTrackKey* key);          // "typeof"
void quatTrackAssign(QuatTrackKey* a, const QuatTrackKey* b);    // "aS"

}  // namespace quarix
