// OpenGLRenderer: lights, the depth buffer, the colour mask and stencil
// clipping.
#include <algorithm>

#include "renderers/opengl/gl_api.h"
#include "renderers/opengl/gl_colour.h"
#include "renderers/opengl/opengl_renderer.h"
#include "renderers/opengl/texture_matrix.h"

namespace quarix {

namespace {

// GL accepts a cut-off of 0 to 90 degrees, or 180 for light in every direction.
float spotCutoff(float falloffAngle) {
  // The exact value 180 must be caught before the clamp, which would turn it into 90. An angle of
  // 120 does become 90.
  if (falloffAngle == 180.0f) return 180.0f;
  return std::clamp(falloffAngle, 0.0f, 90.0f);
}

// Compares the floats exactly. A tiny difference only causes the light to be sent again.
bool sameLightMembers(const LightMembers& a, const LightMembers& b) {
  return a.lightType == b.lightType && a.ambient == b.ambient && a.diffuse == b.diffuse && a.specular == b.specular &&
         a.constantAttenuation == b.constantAttenuation && a.linearAttenuation == b.linearAttenuation &&
         a.quadraticAttenuation == b.quadraticAttenuation && a.falloffAngle == b.falloffAngle &&
         a.falloffExponent == b.falloffExponent;
}

bool samePlacement(const LightPlacement& a, const LightPlacement& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
         NullRenderer::sameMatrix(a.view, b.view) && NullRenderer::sameMatrix(a.world, b.world);
}

}  // namespace

// The light's placement is given under its own view and world matrices; the
// model-view matrix of the next draw is left as it was.
void OpenGLRenderer::setLightParameters(uint32_t glLight, const Light& light) {
  const LightMembers& m = light.members;
  const Vec3& p = light.placement.position;
  Mat4 placement{};
  // GL transforms a light's position and spot direction by the model-view matrix in force at the
  // moment of the call. The light's own matrices are therefore loaded first, and the pop brings
  // back the previous matrix.
  multiplyMatrices(light.placement.view, light.placement.world, placement);
  matrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(placement.m);
  // A fourth component of 0 makes the vector a direction, and 1 makes it a point. Lights that are
  // not directional sit at the origin of their own world matrix, and for them the position field
  // serves as the spot direction.
  const float directional[4] = {p.x, p.y, p.z, 0.0f};
  const float atOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float direction[3] = {p.x, p.y, p.z};
  glLightfv(glLight, GL_POSITION, m.lightType == kLightDirectional ? directional : atOrigin);
  glLightfv(glLight, GL_SPOT_DIRECTION, direction);
  glPopMatrix();
  glLightf(glLight, GL_SPOT_CUTOFF, spotCutoff(m.falloffAngle));
  // GL rejects exponents outside 0 to 128 and negative attenuation factors, leaving the old value
  // in force, so both are brought into range.
  glLightf(glLight, GL_SPOT_EXPONENT, std::clamp(m.falloffExponent, 0.0f, 128.0f));
  glLightfv(glLight, GL_DIFFUSE, colourFloats(m.diffuse).data());
  glLightfv(glLight, GL_SPECULAR, colourFloats(m.specular).data());
  glLightfv(glLight, GL_AMBIENT, colourFloats(m.ambient).data());
  glLightf(glLight, GL_CONSTANT_ATTENUATION, std::max(m.constantAttenuation, 0.0f));
  glLightf(glLight, GL_LINEAR_ATTENUATION, std::max(m.linearAttenuation, 0.0f));
  glLightf(glLight, GL_QUADRATIC_ATTENUATION, std::max(m.quadraticAttenuation, 0.0f));
}

// Numbers lights from GL_LIGHT1 upwards, leaving GL_LIGHT0 alone. With a maxLights of 8 seven
// calls succeed, and the eighth finds 7 + 1 >= 8 and returns -1. An ambient light also uses up a
// number, although it only sets the ambient colour and enables nothing.
int OpenGLRenderer::addLight(const Light* light) {
  flush();
  if (light == nullptr || !ready_) return -1;
  if (lightsAdded + 1 >= maxLights) return -1;
  const uint32_t glLight = GL_LIGHT1 + static_cast<uint32_t>(lightsAdded);
  ++lightsAdded;
  if (light->members.lightType == kLightAmbient) {
    setAmbientColor(light->members.ambient);
    return 0;
  }
  setLightParameters(glLight, *light);
  glEnable(glLight);
  enabledLights_.push_back(glLight);
  return 0;
}

// Switches off just the lights that addLight() enabled; the ambient colour stays as it was last
// set.
int OpenGLRenderer::clearLights() {
  flush();
  if (!ready_) return -1;
  for (uint32_t glLight : enabledLights_) glDisable(glLight);
  enabledLights_.clear();
  lightsAdded = 0;
  return 0;
}

// Unlike addLight(), this numbers from GL_LIGHT0 and replaces the whole set. A light equal to the
// one held at the same index is skipped, and entries beyond maxLights are dropped.
int OpenGLRenderer::setLights(const std::vector<Light>& next) {
  flush();
  if (!ready_) return -1;
  const size_t usable = std::min(next.size(), static_cast<size_t>(std::max(maxLights, 0)));
  for (size_t i = 0; i < usable; ++i) {
    const uint32_t glLight = GL_LIGHT0 + static_cast<uint32_t>(i);
    const Light& light = next[i];
    if (i < lights.size() && sameLightMembers(lights[i].members, light.members) &&
        samePlacement(lights[i].placement, light.placement))
      continue;
    if (light.members.lightType == kLightAmbient) {
      glDisable(glLight);
      setAmbientColor(light.members.ambient);
      continue;
    }
    setLightParameters(glLight, light);
    glEnable(glLight);
  }
  // Switches off what a longer earlier set left on: going from three lights to one disables
  // GL_LIGHT1 and GL_LIGHT2.
  for (size_t i = usable; i < lights.size() && i < static_cast<size_t>(std::max(maxLights, 0)); ++i)
    glDisable(GL_LIGHT0 + static_cast<uint32_t>(i));
  lights.assign(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(usable));
  return 0;
}

int OpenGLRenderer::setAmbientColor(uint32_t color) {
  // What was gathered before is drawn in the colour it was gathered under.
  if (ready_ && color != ambientColor) flush();
  NullRenderer::setAmbientColor(color);
  if (!ready_ || !isDirty(kDirtyAmbientColor)) return 0;
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, colourFloats(ambientColor).data());
  setDirty(kDirtyAmbientColor, false);
  return 0;
}

int OpenGLRenderer::clearZBuffer() {
  flush();
  if (!ready_ || !depthDirty) return 0;
  // glClear leaves the depth buffer untouched while depth writes are masked, so the mask is opened
  // for the clear and closed again.
  if (!depthWrite) glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (!depthWrite) glDepthMask(GL_FALSE);
  depthDirty = false;
  return 0;
}

int OpenGLRenderer::setColorMask(int32_t bits) {
  if (!ready_) return -1;
  if (bits == colorMask) return 0;
  // What was gathered so far must still be drawn under the old mask. Bits 1, 2, 4 and 8 stand for
  // red, green, blue and alpha, so 7 protects alpha alone.
  flush();
  colorMask = bits;
  glColorMask((bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0);
  return 0;
}

// Mode 1 records a mask in the stencil buffer without touching colour or depth, mode 2 then draws
// only inside it and mode 3 only outside. Mode 0 ends the test. Another value changes no GL state
// beyond the flush.
int OpenGLRenderer::setStencilMode(int32_t mode) {
  if (!ready_) return -1;
  flush();
  // A negative colorMask counts as all four channels open.
  const int32_t mask = colorMask < 0 ? 0xF : colorMask;
  switch (mode) {
    case 0:
      glDisable(GL_STENCIL_TEST);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glStencilFunc(GL_NOTEQUAL, 1, 1);
      break;
    case 1:
      // Every pixel of the mask writes 1, whatever the mode before was.
      glClear(GL_STENCIL_BUFFER_BIT);
      glEnable(GL_STENCIL_TEST);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDepthMask(GL_FALSE);
      glStencilFunc(GL_ALWAYS, 1, 1);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      break;
    case 2:
    case 3:
      glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
      glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
      glStencilFunc(mode == 2 ? GL_EQUAL : GL_NOTEQUAL, 1, 1);
      // Drawing through the mask leaves it as it is.
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      break;
    default: break;
  }
  return 0;
}

}  // namespace quarix
