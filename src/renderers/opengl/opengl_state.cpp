// OpenGLRenderer::applyState: the dirty settings of the state cache become
// GL state just before a draw.
#include <cmath>

#include "renderers/blend_modes.h"
#include "renderers/opengl/gl_api.h"
#include "renderers/opengl/gl_colour.h"
#include "renderers/opengl/glsl_shader.h"
#include "renderers/opengl/opengl_renderer.h"
#include "renderers/opengl/opengl_texture.h"
#include "renderers/opengl/texture_filters.h"
#include "renderers/opengl/texture_matrix.h"
#include "renderers/shader.h"

namespace quarix {

namespace {

// Turns the renderer's cached settings into fixed-function GL state, mostly by sending the groups
// whose dirty flags are up and then lowering those flags. applyState fixes the order: matrices,
// texture colour, blending and fog, then the material with its units, effect, colours and
// switches, then the choice between one and two texture stages, and last the shader's parameters.
// Some flags serve two steps, so the earlier step has to leave them up for the later one. Two
// steps do not go by flags: applyTextureStages compares with singleStage_, and feedShader runs for
// each draw that has an effect.
constexpr GLenum glFactor(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
  }
  // Reached only by a value that no case names.
  return GL_ONE;
}

// Add falls to the default. So would Disable and KeepLast, but applyBlendMode returns before
// asking for their equation.
constexpr GLenum glEquation(BlendAction action) {
  switch (action) {
    case BlendAction::Subtract: return GL_FUNC_SUBTRACT;
    case BlendAction::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

void setSwitch(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

// The material holds its effect as an untyped pointer, which must point to an EffectRecord. Null
// means no effect, and the callers then take the fixed-function path.
Shader* shaderOf(void* effect) {
  return effect ? static_cast<EffectRecord*>(effect)->shader : nullptr;
}

}  // namespace

int OpenGLRenderer::applyState() {
  applyMatrices();
  applyTextureColour();
  applyBlendMode();
  applyFog();
  Shader* shader = shaderOf(material.effect);
  // applyEffect, which compiles new texts, is reached only through applyMaterial, so a changed
  // text has to mark the whole material dirty.
  if (shader != nullptr && (shader->vertexSourceChanged || shader->fragmentSourceChanged)) setDirty(kDirtyMaterial);
  if (isDirty(kDirtyMaterial)) applyMaterial();
  applyTextureStages();
  // Last, because the parameters go to the program that applyEffect has just linked and bound.
  feedShader();
  return 0;
}

void OpenGLRenderer::applyMatrices() {
  // GL keeps view and world as one product, so a change to either means multiplying again, and
  // both flags go down together.
  if (isDirty(kDirtyView) || isDirty(kDirtyWorld)) {
    Mat4 modelView{};
    multiplyMatrices(view, world, modelView);
    matrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.m);
    setDirty(kDirtyView, false);
    setDirty(kDirtyWorld, false);
  }
  if (isDirty(kDirtyProjection)) {
    matrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    setDirty(kDirtyProjection, false);
  }
}

void OpenGLRenderer::applyTextureColour() {
  // The diffuse and lighting flags are only read here. applyMaterialColours and applySwitches
  // still need them, so only the tint flag is cleared below.
  if (!isDirty(kDirtyTint) && !isDirty(kDirtyMaterialDiffuse) && !isDirty(kDirtyLighting)) return;
  const auto c = modulatedColour(tint, material.diffuse);
  activeUnit(0);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c.data());
  setDirty(kDirtyTint, false);
}

void OpenGLRenderer::applyBlendMode() {
  if (!isDirty(kDirtyBlendMode)) return;
  // Cleared before the lookup: an unknown mode leaves GL's blending as it was and is not looked up
  // again until the flag is next raised.
  setDirty(kDirtyBlendMode, false);
  const BlendMode* mode = quarix::blendMode(blendMode);
  if (mode == nullptr) return;
  if (mode->action == BlendAction::Disable) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  // Blending is on by now, with the factors and equation of the last mode that set them.
  if (mode->action == BlendAction::KeepLast) return;
  glBlendFunc(glFactor(mode->source), glFactor(mode->destination));
  // The entry point is loaded at run time and is null where the driver lacks it; then only the
  // factors take effect.
  if (glBlendEquation != nullptr) glBlendEquation(glEquation(mode->action));
}

void OpenGLRenderer::applyFog() {
  if (!isDirty(kDirtyFog)) return;
  setDirty(kDirtyFog, false);
  if (!fog.enabled) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  // Linear fog uses start and end: with start 10 and end 50, a fragment at distance 30 keeps (50 -
  // 30) / (50 - 10) = half of its own colour. Exponential fog uses the density alone.
  if (fog.linear) {
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, fog.start);
    glFogf(GL_FOG_END, fog.end);
  } else {
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, fog.density);
  }
  const auto c = colourFloats(fog.color);
  glFogfv(GL_FOG_COLOR, c.data());
}

void OpenGLRenderer::applyMaterial() {
  setDirty(kDirtyMaterialTransparency, false);
  if (isDirty(kDirtyMaterialAlphaRef)) {
    if (material.transparentAlphaRef >= 1.0f) {
      glDisable(GL_ALPHA_TEST);
    } else {
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0.5f);
    }
    setDirty(kDirtyMaterialAlphaRef, false);
  }
  if (isDirty(kDirtyAdditiveColor) || isDirty(kDirtyTransparentAlphaChannel)) {
    activeUnit(0);
    // In GL_REPLACE mode the unit passes its texture on and ignores the combiner sources, so the
    // constant colour has no effect on an additive material.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, material.additiveColor ? GL_REPLACE : GL_COMBINE);
    // A texture that gives only alpha takes its colour from the vertices:
    // once, here or (with unit 3 multiplying them in) there.
    const bool alphaOnly = material.transparentAlphaChannel;
    // GL_REPLACE takes source 0 alone, here the constant colour. With a constant of 0.5 and a
    // vertex colour of 0.5, unit 0 gives 0.5 and unit 3 makes it 0.25; modulating on both units
    // would give 0.125.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, alphaOnly && multitexture_ ? GL_REPLACE : GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, alphaOnly ? GL_PRIMARY_COLOR : GL_TEXTURE);
    setDirty(kDirtyAdditiveColor, false);
    setDirty(kDirtyTransparentAlphaChannel, false);
  }
  if (multitexture_) {
    applyUnit(1);
    applyUnit(2);
  }
  applyUnit(0);
  applyEffect();
  // applyUnit returns early for a clean unit, so unit 1 or 2 may still be the active one here.
  activeUnit(0);
  applyMaterialColours();
  applySwitches();
  setDirty(kDirtyMaterial, false);
}

// With a white constant colour (tint × diffuse) and nothing on units 1 and
// 2, unit 0 multiplies its texture by the vertex (or lit) colour itself and
// unit 3 is switched off: the same product from one texture stage, which
// the rasteriser pays for every fragment. Additive and alpha-only textures
// keep both stages, as they use the constant differently.
void OpenGLRenderer::applyTextureStages() {
  if (!multitexture_) return;
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  // Both colours are compared with their alpha, so a tint of 0x80FFFFFF keeps the two stages: its
  // alpha has to come from the constant.
  const bool single = tint == kWhite && material.diffuse == kWhite && !material.additiveColor &&
                      !material.transparentAlphaChannel && material.texture[1].texture == nullptr &&
                      material.texture[2].texture == nullptr;
  // Nothing is sent unless the choice changes, so singleStage_ must match what unit 0's sources
  // and unit 3's switch hold in GL.
  if (single == singleStage_) return;
  singleStage_ = single;
  activeUnit(0);
  // For a texel of 0.5 and a vertex colour of 0.8, two stages give 1.0 × 0.5 × 0.8 = 0.4 and the
  // single one gives 0.8 × 0.5 = 0.4.
  const GLint source = single ? GL_PRIMARY_COLOR : GL_CONSTANT;
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, source);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, source);
  activeUnit(3);
  setSwitch(GL_TEXTURE_2D, !single);
  activeUnit(0);
}

// Filters, wrap and transform of the texture bound on the active unit.
void OpenGLRenderer::applyUnit(int32_t unit) {
  if (!isDirty(unitDirtyFlag(unit, kUnitAny))) return;
  const TextureRecord& slot = material.texture[unit];
  auto* texture = static_cast<OpenGLTexture*>(slot.texture);
  if (isDirty(unitDirtyFlag(unit, kUnitTexture))) {
    // Unit 3 is renewed along with unit 0's texture. singleStage_ still holds the previous draw's
    // choice here; applyTextureStages runs later and corrects the switch if this draw differs.
    if (unit == 0 && multitexture_) {
      activeUnit(3);
      setSwitch(GL_TEXTURE_2D, !singleStage_);
      bindTexture(3, whiteTexture_);
    }
    activeUnit(unit);
    // Unit 0 stays on without a texture and samples the white one, so its combiner still yields
    // the constant colour. Units 1 and 2 are simply switched off.
    if (texture != nullptr || unit == 0) {
      glEnable(GL_TEXTURE_2D);
      bindTexture(unit, texture ? texture->textureId : whiteTexture_);
    } else {
      glDisable(GL_TEXTURE_2D);
    }
  }
  if (texture != nullptr) {
    activeUnit(unit);
    if (isDirty(unitDirtyFlag(unit, kUnitLodBias)))
      glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, slot.lodBias);
    if (isDirty(unitDirtyFlag(unit, kUnitTransform))) {
      Mat4 transform{};
      buildTextureMatrix(slot.translate, slot.rotate, slot.scale, transform);
      matrixMode(GL_TEXTURE);
      glLoadMatrixf(transform.m);
    }
    const GLint mipmapFilter = unit == 0 ? kBaseUnitMipmapFilter : kOtherUnitMipmapFilter;
    // Filters and wrapping belong to the texture object, not to the unit, so they are sent
    // whenever the unit is dirty in any way. If one texture sits on several dirty units, the last
    // one applied wins, which is unit 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, slot.hasMipmaps ? mipmapFilter : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, slot.wrapS ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, slot.wrapT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, slot.wrapR ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  }
  for (int32_t which = kUnitAny; which < kUnitFlagCount; ++which)
    setDirty(unitDirtyFlag(unit, static_cast<UnitDirtyFlag>(which)), false);
}

void OpenGLRenderer::applyEffect() {
  Shader* shader = shaderOf(material.effect);
  // New program texts are compiled before the next draw even when the
  // material still names the same effect.
  const bool textsChanged = shader != nullptr && (shader->vertexSourceChanged || shader->fragmentSourceChanged);
  if (!isDirty(kDirtyEffect) && !textsChanged) return;
  setDirty(kDirtyEffect, false);
  // Unbinding the last shader hands drawing back to the fixed-function pipeline.
  if (shader == nullptr) {
    if (boundShader != nullptr) boundShader->unbind();
    boundShader = nullptr;
    return;
  }
  bool relink = false;
  if (shader->vertexSourceChanged) {
    // Zero means the text compiled. After a failure the flag is false, and feedShader skips that
    // half of the shader.
    shader->hasVertexProgram = shader->compileVertexProgram(shader->vertexSource) == 0;
    relink = true;
  }
  if (shader->fragmentSourceChanged) {
    shader->hasFragmentProgram = shader->compileFragmentProgram(shader->fragmentSource) == 0;
    relink = true;
  }
  if (relink) {
    shader->link();
    // Cleared even when compiling failed, so a bad text is tried once and not again at each draw.
    shader->vertexSourceChanged = false;
    shader->fragmentSourceChanged = false;
  }
  shader->bind();
  boundShader = shader;
}

void OpenGLRenderer::applyMaterialColours() {
  if (isDirty(kDirtyMaterialAmbient) || isDirty(kDirtyMaterialDiffuse) || isDirty(kDirtyMaterialEmissive)) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colourFloats(material.ambient).data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colourFloats(material.diffuse).data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, colourFloats(material.emissive).data());
    setDirty(kDirtyMaterialAmbient, false);
    setDirty(kDirtyMaterialDiffuse, false);
    setDirty(kDirtyMaterialEmissive, false);
  }
  if (isDirty(kDirtyMaterialSpecular) || isDirty(kDirtyMaterialShininess)) {
    // A specular colour set while shininess is 0 is not sent. It goes out once either flag is
    // raised with a non-zero shininess, as both values are sent together.
    if (material.shininess != 0.0f) {
      glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
      // GL refuses exponents outside 0 to 128 and would keep the old one; 200 is sent as 128.
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::fmin(std::fmax(material.shininess, 0.0f), 128.0f));
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, colourFloats(material.specular).data());
    } else {
      glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    }
    setDirty(kDirtyMaterialSpecular, false);
    setDirty(kDirtyMaterialShininess, false);
  }
}

void OpenGLRenderer::applySwitches() {
  if (isDirty(kDirtyRenderMode)) {
    if (material.renderMode == kRenderModeNormal) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (material.renderMode == kRenderModeWireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    setDirty(kDirtyRenderMode, false);
  }
  if (isDirty(kDirtyGouraudShading)) glShadeModel(material.gouraudShading ? GL_SMOOTH : GL_FLAT);
  if (isDirty(kDirtyLighting)) {
    setSwitch(GL_LIGHTING, material.lighting);
    // This runs after applyMaterialColours, so when the lighting flag is up it overrides the
    // colour control chosen there.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, material.lighting ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
  }
  if (isDirty(kDirtyZBuffer)) setSwitch(GL_DEPTH_TEST, material.zbuffer && depthInUse);
  if (isDirty(kDirtyZWriteEnable)) {
    // depthWrite records the mask GL really has, which is off when no depth buffer is in use,
    // whatever the material asks for.
    depthWrite = material.zwriteEnable && depthInUse;
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  }
  if (isDirty(kDirtyBackfaceCulling)) setSwitch(GL_CULL_FACE, material.backfaceCulling);
  if (isDirty(kDirtyNormalizeNormals)) setSwitch(GL_NORMALIZE, material.normalizeNormals);
  // Clears the whole range of flags, handled above or not, so it must stay the last step. A flag
  // added between these two needs its own handling before this line.
  for (int32_t flag = kDirtyGouraudShading; flag <= kDirtyTransparentAlphaChannel; ++flag) setDirty(flag, false);
}

// Every draw with an effect's shader: samplers and parameters again.
void OpenGLRenderer::feedShader() {
  Shader* shader = shaderOf(material.effect);
  if (shader == nullptr) return;
  if (shader->hasVertexProgram) {
    shader->bindVertexSamplers();
    for (const ShaderParameter& parameter : shader->vertexParameters) shader->setVertexParameter(parameter);
  }
  if (shader->hasFragmentProgram) {
    // Only GLSL shaders carry the eye position and the extent of texture 0. They are filled in
    // before the samplers and parameters are sent.
    if (auto* glsl = dynamic_cast<GLSLShader*>(shader)) {
      glsl->eyePosition = eyePosition;
      glsl->diffuseExtent = material.texture[0].extent;
    }
    shader->bindFragmentSamplers();
    for (const ShaderParameter& parameter : shader->fragmentParameters) shader->setFragmentParameter(parameter);
  }
}

}  // namespace quarix
