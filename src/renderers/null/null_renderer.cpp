#include "renderers/null/null_renderer.h"
#include "objects/values/matrix_ops.h"

#include <cstring>

#include "window/window_manager.h"

namespace quarix {

namespace {


bool sameVec3(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Compares one field, copies it and raises its flag when it changed.
template <typename T>
bool cacheField(T& cached, const T& next) {
  if (cached == next) return false;
  cached = next;
  return true;
}

}  // namespace

NullRenderer::NullRenderer(WindowManager* windowManager_) : windowManager(windowManager_) {
  if (windowManager != nullptr) {
    windowManager->renderer = this;
    viewportX1 = windowManager->width;
    viewportY1 = windowManager->height;
  }
  initMaterial(material);
  mat4::setIdentity(projection);
  mat4::setIdentity(view);
  mat4::setIdentity(world);
  raiseAllDirty();
}

NullRenderer::~NullRenderer() {
  if (windowManager != nullptr && windowManager->renderer == this) windowManager->renderer = nullptr;
}

int NullRenderer::beginFrame() {
  primitiveCount = 0;
  return 0;
}

int NullRenderer::endFrame() {
  ++frameCount;
  return 0;
}

int NullRenderer::setClearColor(uint32_t color) {
  if (cacheField(clearColor, color)) setDirty(kDirtyClearColor);
  return 0;
}

int NullRenderer::setAmbientColor(uint32_t color) {
  if (cacheField(ambientColor, color)) setDirty(kDirtyAmbientColor);
  return 0;
}

int NullRenderer::setFog(bool enabled, uint32_t color, bool linear, float start, float end, float density, bool a,
                         bool b) {
  const FogSettings next{enabled, color, linear, start, end, density, a, b};
  const bool same = fog.enabled == next.enabled && fog.color == next.color && fog.linear == next.linear &&
                    fog.start == next.start && fog.end == next.end && fog.density == next.density &&
                    fog.unused1 == next.unused1 && fog.unused2 == next.unused2;
  if (same) return 0;
  fog = next;
  setDirty(kDirtyFog);
  return 0;
}

int NullRenderer::setTint(uint32_t color) {
  if (cacheField(tint, color)) setDirty(kDirtyTint);
  return 0;
}

int NullRenderer::setBlendMode(int32_t mode) {
  if (cacheField(blendMode, mode)) setDirty(kDirtyBlendMode);
  return 0;
}

int NullRenderer::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  return setViewportRect(x, y, x + width, y + height);
}

int NullRenderer::setViewportRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (viewportX0 == x0 && viewportY0 == y0 && viewportX1 == x1 && viewportY1 == y1) return 0;
  viewportX0 = x0;
  viewportY0 = y0;
  viewportX1 = x1;
  viewportY1 = y1;
  setDirty(kDirtyViewport);
  return 0;
}

bool NullRenderer::sameMatrix(const Mat4& a, const Mat4& b) {
  if (a.identity && b.identity) return true;
  // Every draw compares three matrices: sixteen comparisons side by side
  // cost less than the branches between them.
  bool same = true;
  for (int i = 0; i < 16; ++i) same &= a.m[i] == b.m[i];
  return same;
}

static int cacheMatrix(NullRenderer& renderer, Mat4& cached, const Mat4& next, int32_t flag) {
  if (NullRenderer::sameMatrix(cached, next)) return 0;
  cached = next;
  renderer.setDirty(flag);
  return 0;
}

int NullRenderer::setViewMatrix(const Mat4& m) { return cacheMatrix(*this, view, m, kDirtyView); }
int NullRenderer::setWorldMatrix(const Mat4& m) { return cacheMatrix(*this, world, m, kDirtyWorld); }
int NullRenderer::setProjectionMatrix(const Mat4& m) { return cacheMatrix(*this, projection, m, kDirtyProjection); }

void NullRenderer::compareUnit(int32_t unit, const TextureRecord& next) {
  TextureRecord& cached = material.texture[unit];
  bool unitChanged = false;
  auto raise = [&](UnitDirtyFlag which) {
    setDirty(unitDirtyFlag(unit, which));
    unitChanged = true;
  };
  if (cacheField(cached.texture, next.texture)) raise(kUnitTexture);
  if (unit == 0) cached.extent = next.extent;
  if (next.texture != nullptr) {
    if (cacheField(cached.lodBias, next.lodBias)) raise(kUnitLodBias);
    if (cacheField(cached.priority, next.priority)) raise(kUnitPriority);
    const bool sameTransform = sameVec3(cached.translate, next.translate) && sameVec3(cached.rotate, next.rotate) &&
                               sameVec3(cached.scale, next.scale);
    if (!sameTransform) {
      cached.translate = next.translate;
      cached.rotate = next.rotate;
      cached.scale = next.scale;
      raise(kUnitTransform);
    }
    if (cacheField(cached.textureType, next.textureType)) raise(kUnitTextureType);
    if (cacheField(cached.hasMipmaps, next.hasMipmaps)) raise(kUnitMipmaps);
    if (cacheField(cached.hasBorder, next.hasBorder)) raise(kUnitBorder);
    if (cacheField(cached.wrapS, next.wrapS)) raise(kUnitWrapS);
    if (cacheField(cached.wrapT, next.wrapT)) raise(kUnitWrapT);
    if (cacheField(cached.wrapR, next.wrapR)) raise(kUnitWrapR);
  }
  if (unitChanged) {
    setDirty(unitDirtyFlag(unit, kUnitAny));
    setDirty(kDirtyMaterial);
  }
}

int NullRenderer::setMaterial(const Material& next) {
  Material& m = material;
  bool changed = false;
  auto field = [&](auto& cached, const auto& value, int32_t flag) {
    if (!cacheField(cached, value)) return;
    setDirty(flag);
    changed = true;
  };
  field(m.ambient, next.ambient, kDirtyMaterialAmbient);
  field(m.diffuse, next.diffuse, kDirtyMaterialDiffuse);
  field(m.specular, next.specular, kDirtyMaterialSpecular);
  field(m.emissive, next.emissive, kDirtyMaterialEmissive);
  field(m.shininess, next.shininess, kDirtyMaterialShininess);
  field(m.transparency, next.transparency, kDirtyMaterialTransparency);
  field(m.transparentAlphaRef, next.transparentAlphaRef, kDirtyMaterialAlphaRef);
  for (int32_t unit = 0; unit < kMaterialTextureUnits; ++unit) compareUnit(unit, next.texture[unit]);
  field(m.effect, next.effect, kDirtyEffect);
  field(m.renderMode, next.renderMode, kDirtyRenderMode);
  field(m.gouraudShading, next.gouraudShading, kDirtyGouraudShading);
  field(m.lighting, next.lighting, kDirtyLighting);
  field(m.zbuffer, next.zbuffer, kDirtyZBuffer);
  field(m.zwriteEnable, next.zwriteEnable, kDirtyZWriteEnable);
  field(m.backfaceCulling, next.backfaceCulling, kDirtyBackfaceCulling);
  field(m.bilinearFilter, next.bilinearFilter, kDirtyBilinearFilter);
  field(m.trilinearFilter, next.trilinearFilter, kDirtyTrilinearFilter);
  field(m.anisotropicFilter, next.anisotropicFilter, kDirtyAnisotropicFilter);
  field(m.normalizeNormals, next.normalizeNormals, kDirtyNormalizeNormals);
  field(m.additiveColor, next.additiveColor, kDirtyAdditiveColor);
  field(m.transparentAlphaChannel, next.transparentAlphaChannel, kDirtyTransparentAlphaChannel);
  if (changed) setDirty(kDirtyMaterial);
  return 0;
}

int NullRenderer::drawMesh(const Mat4& projectionMatrix, const Mat4& viewMatrix, const Mat4& worldMatrix,
                           uint32_t tintColor, int32_t mode, MeshComponent* component) {
  setProjectionMatrix(projectionMatrix);
  setViewMatrix(viewMatrix);
  setWorldMatrix(worldMatrix);
  setTint(tintColor);
  setBlendMode(mode);
  drawMeshComponent(component);
  return 0;
}

void NullRenderer::forgetTexture(const Texture* texture) {
  for (TextureRecord& unit : material.texture)
    if (unit.texture == texture) unit.texture = nullptr;
}

}  // namespace quarix
