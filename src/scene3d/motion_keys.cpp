/*
 * Turns a bone's collected keys into a track array, with one template serving both key types. The
 * caller's vector is sorted in place and emptied on success, ready for the next bone.
 */
#include "scene3d/motion_keys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "support/memory.h"

namespace quarix {

namespace {

constexpr const char* kSource = "scene3d\\motion_keys";

template <typename Key>
bool assign(Key*& track, int32_t& count, std::vector<Key>& keys) {
  trackedFree(track, kSource);
  // The old track is dropped before anything can throw, so a failure leaves the bone with an empty
  // track and no dangling pointer.
  track = nullptr;
  count = 0;
  const auto byFrame = [](const Key& a, const Key& b) { return a.frame < b.frame; };
  // True when the keys were out of order: frames 5, 2, 5 become 2, 5, 5, with the first 5 still
  // ahead of the second.
  const bool sorted = !std::is_sorted(keys.begin(), keys.end(), byFrame);
  if (sorted) std::stable_sort(keys.begin(), keys.end(), byFrame);
  if (keys.size() > static_cast<size_t>(INT32_MAX)) throw MotionReadError("too many keys");
  if (!keys.empty()) {
    track = static_cast<Key*>(trackedMalloc(keys.size() * sizeof(Key), kSource));
    if (track == nullptr) throw MotionReadError("out of memory");
    std::memcpy(static_cast<void*>(track), keys.data(), keys.size() * sizeof(Key));
    count = static_cast<int32_t>(keys.size());
  }
  keys.clear();
  return sorted;
}

}  // namespace

bool assignTrack(Vec3TrackKey*& track, int32_t& count, std::vector<Vec3TrackKey>& keys) {
  return assign(track, count, keys);
}

bool assignTrack(QuatTrackKey*& track, int32_t& count, std::vector<QuatTrackKey>& keys) {
  return assign(track, count, keys);
}

}  // namespace quarix
