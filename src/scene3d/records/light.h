#pragma once
// The light record the renderers read. Lights are 3-D scene objects: the
// placement (position, view and world matrices) comes from their visobj_3d
// part, which the 3-D scene will give its full layout; until then only the
// placement fields the renderers read stand in for it.

#include <cstdint>

#include "objects/values/value_types.h"

namespace quarix {

// Values of `Light::lightType`.
enum LightType : int32_t {
  kLightAmbient = 1,
  kLightDirectional = 2,
  kLightPoint = 3,
  kLightSpot = 4,
};

// What the renderers read of a light's visobj_3d part.
struct LightPlacement {
  Vec3 position;
  Mat4 view;
  Mat4 world;
};

// The LIGHT members, in their declaration order.
struct LightMembers {
  int32_t lightType;
  uint32_t ambient;
  uint32_t diffuse;
  uint32_t specular;
  float constantAttenuation;
  float linearAttenuation;
  float quadraticAttenuation;
  float falloffAngle;
  float falloffExponent;
  bool castShadows;
};

struct Light {
  LightPlacement placement;
  LightMembers members;
};

// The LIGHT defaults with identity matrices (type 0).
void initLight(Light& light);
// initLight, then a directional light.
void initLightDirectional(Light& light);

}  // namespace quarix
