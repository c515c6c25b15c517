#pragma once
// What the motion readers share: the error they throw, and the collected
// keys of a bone turned into its tracks.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "scene3d/bone.h"

namespace quarix {

// A reader's failure, carrying its text ("Read past EOF", "File corrupted",
// "line too long", ...). The motion cache catches it and fails the load.
class MotionReadError : public std::runtime_error {
public:
  explicit MotionReadError(const char* text) : std::runtime_error(text) {}
};

// Replaces the track with a copy of the keys (from the tracked allocator,
// none for no keys) and empties them. Keys out of frame order are put in
// order, equal frames keeping their order, since tracks are searched by
// frame: true when that was needed. Throws "out of memory" when the copy
// cannot be made.
bool assignTrack(Vec3TrackKey*& track, int32_t& count, std::vector<Vec3TrackKey>& keys);
bool assignTrack(QuatTrackKey*& track, int32_t& count, std::vector<QuatTrackKey>& keys);

}  // namespace quarix
