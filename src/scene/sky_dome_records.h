#pragma once
// The records of the 3-D script classes sky_dome and world.

#include <cstddef>
#include <cstdint>

#include "scene/visobj_records.h"

namespace quarix {

struct Texture2dRecord;

struct SkyDomeRecord {
  Visobj3dRecord base;
  ScriptString* filename;    // "filename": the picture on the dome
  int32_t nx;                // "nx": segments around the vertical axis
  int32_t ny;                // "ny": segments from the zenith down
  float radius;              // "radius"
  float textureAmount;       // "texture_amount", 0 .. 1
  float sphereAmount;        // "sphere_amount", 0 .. 2
  Texture2dRecord* texture;  // "TEXTURE": the picture of filename, the dome's own
};
static_assert(offsetof(SkyDomeRecord, filename) == sizeof(Visobj3dRecord));
static_assert(offsetof(SkyDomeRecord, texture) == 496);
static_assert(sizeof(SkyDomeRecord) == 504);

struct WorldRecord {
  Visobj3dRecord base;
  Vec3 gravity;  // "gravity"
};
static_assert(sizeof(WorldRecord) == 480);

void initSkyDome(SkyDomeRecord* dome);
void destroySkyDome(SkyDomeRecord* dome);
// The render callback: rebuilds the dome's components when it is dirty.
int32_t buildSkyDome(VisobjRecord* object);
void initWorld(WorldRecord* world);

}  // namespace quarix
