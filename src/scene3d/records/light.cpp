#include "scene3d/records/light.h"
#include "objects/values/matrix_ops.h"

#include <cstring>

namespace quarix {

namespace {


}  // namespace

void initLight(Light& light) {
  std::memset(&light, 0, sizeof light);
  mat4::setIdentity(light.placement.view);
  mat4::setIdentity(light.placement.world);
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
