#pragma once
// "camera": the scene camera that scripts move and turn. It draws the scene
// its "world" names like any VISOBJ_CAMERA.

#include <cstddef>

#include "scene/visobj_records.h"

namespace quarix {

struct CameraRecord {
  VisobjCameraRecord base;
  float lod;          // "lod"
  Vec3 povOffset;     // "pov_offset"
  float fogColor;     // "fog_color": a colour's bits in a real32 member
  float fogStart;     // "fog_start"
  float fogEnd;       // "fog_end"
  float fogDensity;   // "fog_density"
  bool fogEnabled;    // "fog_enabled"
  bool linearFog;     // "linear_fog"
  bool pixelFog;      // "pixel_fog"
  bool rangeFog;      // "range_fog"
};
static_assert(offsetof(CameraRecord, lod) == 504);
static_assert(offsetof(CameraRecord, fogEnabled) == 536);
static_assert(sizeof(CameraRecord) == 544);

void initCamera(CameraRecord* camera);
void destroyCamera(CameraRecord* camera);

// Moves eye and look_at by a camera-space vector turned by the orientation;
// the horizontal forms keep their heights.
void cameraForward(CameraRecord* camera, float d);
void cameraBack(CameraRecord* camera, float d);
void cameraStrafeLeft(CameraRecord* camera, float d);
void cameraStrafeRight(CameraRecord* camera, float d);
void cameraStrafeUp(CameraRecord* camera, float d);
void cameraStrafeDown(CameraRecord* camera, float d);
void cameraHorizontalForward(CameraRecord* camera, float d);
void cameraHorizontalBack(CameraRecord* camera, float d);
void cameraHorizontalStrafeLeft(CameraRecord* camera, float d);
void cameraHorizontalStrafeRight(CameraRecord* camera, float d);
// Turns the camera about its own axis by degrees, keeping the distance to
// look_at.
void cameraYaw(CameraRecord* camera, float degrees);
void cameraPitch(CameraRecord* camera, float degrees);
void cameraRoll(CameraRecord* camera, float degrees);

}  // namespace quarix
