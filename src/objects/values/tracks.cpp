// The natives of the key types (their evaluation is track_evaluation.cpp).
#include "objects/values/tracks.h"

#include "objects/values/value_types.h"

namespace quarix {

ScriptString* vec3TrackTypeOf(const Vec3TrackKey*) { return scriptStringFromStdString("vec3_track"); }
ScriptString* quatTrackTypeOf(const QuatTrackKey*) { return scriptStringFromStdString("quat_track"); }

void vec3TrackAssign(Vec3TrackKey* a, const Vec3TrackKey* b) {
  if (!operandsPresent("aS", a, b)) return;
  *a = *b;
}

void quatTrackAssign(QuatTrackKey* a, const QuatTrackKey* b) {
  if (!operandsPresent("aS", a, b)) return;
  *a = *b;
}

}  // namespace quarix
