/*
 * Fills light records with defaults by zeroing them first, so later steps set just the fields that
 * differ from zero.
 */
#include "scene3d/records/light.h"

#include <cstring>

namespace quarix {

namespace {

void setIdentityMatrix(Mat4& m) {
  std::memset(&m, 0, sizeof m);
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
  // The flag must agree with the sixteen elements, so both are set together.
  m.identity = true;
}

}  // namespace

void initLight(Light& light) {
  std::memset(&light, 0, sizeof light);
  setIdentityMatrix(light.placement.view);
  setIdentityMatrix(light.placement.world);
  LightMembers& m = light.members;
  m.ambient = 0x333333FF;
  m.diffuse = 0xCCCCCCFF;
  m.specular = 0x000000FF;
  m.linearAttenuation = 10.0f;
  m.falloffAngle = 180.0f;
  m.castShadows = true;
}

void initLightDirectional(Light& light) {
  initLight(light);
  light.members.lightType = kLightDirectional;
}

}  // namespace quarix
