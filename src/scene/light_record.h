#pragma once
// The record of LIGHT and its four subclasses: the visobj_3d part, then the
// members the renderers read.

#include <cstddef>

#include "scene/visobj_records.h"
#include "scene3d/records/light.h"

namespace quarix {

struct LightRecord {
  Visobj3dRecord base;
  LightMembers members;  // "LIGHT_TYPE" .. "cast_shadows"
};
static_assert(offsetof(LightRecord, members) == 464);
static_assert(offsetof(LightRecord, members.castShadows) == 500);
static_assert(sizeof(LightRecord) == 504);

// The visobj_3d defaults, then the light's (type 0).
void initLightRecord(LightRecord* light);
void initLightAmbientRecord(LightRecord* light);
void initLightDirectionalRecord(LightRecord* light);
void initLightPointRecord(LightRecord* light);
void initLightSpotRecord(LightRecord* light);
void destroyLightRecord(LightRecord* light);

}  // namespace quarix
