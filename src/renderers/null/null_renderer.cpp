#include "renderers/null/null_renderer.h"
#include "objects/values/matrix_ops.h"

#include <cstring>

#include "renderers/renderer_environment.h"
#include "scene3d/records/mesh_component.h"
#include "window/window_manager.h"

namespace quarix {

namespace {


constexpr uint32_t kWhite = 0xFFFFFFFFu;

template <typename T>
bool sameValue(const T& a, const T& b) {
  return a == b;
}
bool sameValue(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

int32_t unitOfFlag(int32_t flag) { return (flag - kDirtyFirstUnit) / kUnitFlagCount; }

// Every material field the cache keeps, with its flag: one list for the
// setter and for the comparison that must agree with it. A unit's settings
// beyond its texture count only while the next material has a texture there.
template <typename CachedMaterial, typename Visit>
void forEachMaterialField(CachedMaterial& cached, const Material& next, Visit&& visit) {
  visit(cached.ambient, next.ambient, kDirtyMaterialAmbient);
  visit(cached.diffuse, next.diffuse, kDirtyMaterialDiffuse);
  visit(cached.specular, next.specular, kDirtyMaterialSpecular);
  visit(cached.emissive, next.emissive, kDirtyMaterialEmissive);
  visit(cached.shininess, next.shininess, kDirtyMaterialShininess);
  visit(cached.transparency, next.transparency, kDirtyMaterialTransparency);
  visit(cached.transparentAlphaRef, next.transparentAlphaRef, kDirtyMaterialAlphaRef);
  for (int32_t unit = 0; unit < kMaterialTextureUnits; ++unit) {
    auto& slot = cached.texture[unit];
    const TextureRecord& nextSlot = next.texture[unit];
    const auto flag = [unit](UnitDirtyFlag which) { return unitDirtyFlag(unit, which); };
    visit(slot.texture, nextSlot.texture, flag(kUnitTexture));
    if (nextSlot.texture == nullptr) continue;
    visit(slot.lodBias, nextSlot.lodBias, flag(kUnitLodBias));
    visit(slot.priority, nextSlot.priority, flag(kUnitPriority));
    visit(slot.translate, nextSlot.translate, flag(kUnitTransform));
    visit(slot.rotate, nextSlot.rotate, flag(kUnitTransform));
    visit(slot.scale, nextSlot.scale, flag(kUnitTransform));
    visit(slot.textureType, nextSlot.textureType, flag(kUnitTextureType));
    visit(slot.hasMipmaps, nextSlot.hasMipmaps, flag(kUnitMipmaps));
    visit(slot.hasBorder, nextSlot.hasBorder, flag(kUnitBorder));
    visit(slot.wrapS, nextSlot.wrapS, flag(kUnitWrapS));
    visit(slot.wrapT, nextSlot.wrapT, flag(kUnitWrapT));
    visit(slot.wrapR, nextSlot.wrapR, flag(kUnitWrapR));
  }
  visit(cached.effect, next.effect, kDirtyEffect);
  visit(cached.renderMode, next.renderMode, kDirtyRenderMode);
  visit(cached.gouraudShading, next.gouraudShading, kDirtyGouraudShading);
  visit(cached.lighting, next.lighting, kDirtyLighting);
  visit(cached.zbuffer, next.zbuffer, kDirtyZBuffer);
  visit(cached.zwriteEnable, next.zwriteEnable, kDirtyZWriteEnable);
  visit(cached.backfaceCulling, next.backfaceCulling, kDirtyBackfaceCulling);
  visit(cached.bilinearFilter, next.bilinearFilter, kDirtyBilinearFilter);
  visit(cached.trilinearFilter, next.trilinearFilter, kDirtyTrilinearFilter);
  visit(cached.anisotropicFilter, next.anisotropicFilter, kDirtyAnisotropicFilter);
  visit(cached.normalizeNormals, next.normalizeNormals, kDirtyNormalizeNormals);
  visit(cached.additiveColor, next.additiveColor, kDirtyAdditiveColor);
  visit(cached.transparentAlphaChannel, next.transparentAlphaChannel, kDirtyTransparentAlphaChannel);
}

const Mat4& identityMatrix() {
  static const Mat4 identity = [] {
    Mat4 m{};
    mat4::setIdentity(m);
    return m;
  }();
  return identity;
}

constexpr float kIdentityElements[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The view of the 2-D pass: identity in every element, not only by its flag,
// so that the world matrix alone moves the corners.
bool exactIdentity(const Mat4& m) { return std::memcmp(m.m, kIdentityElements, sizeof m.m) == 0; }

// The same bytes are the same state; otherwise the cache's own comparison
// decides (it treats -0 and 0 alike).
bool sameElements(const Mat4& a, const Mat4& b) {
  return std::memcmp(a.m, b.m, sizeof a.m) == 0 || NullRenderer::sameMatrix(a, b);
}

// The bytes of a material a batch compares: all but the shaders' extent.
constexpr size_t kExtentStart = offsetof(Material, texture) + offsetof(TextureRecord, extent);
constexpr size_t kExtentEnd = kExtentStart + sizeof(Vec4);

bool sameBytesButExtent(const Material& a, const Material& b) {
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  return std::memcmp(x + offsetof(Material, ambient), y + offsetof(Material, ambient),
                     kExtentStart - offsetof(Material, ambient)) == 0 &&
         std::memcmp(x + kExtentEnd, y + kExtentEnd, sizeof(Material) - kExtentEnd) == 0;
}

// The bytes of every field materialMatches(b) compares, a part of those
// sameBytesButExtent compares (so that unequal here is unequal there): the
// colours and factors, each slot's texture, the settings of the slots that
// have one (not their headers or extents), and everything from the effect on.
// For a picture that is about a quarter of the material.
constexpr size_t kFactorsEnd = offsetof(Material, texture);
constexpr size_t kSlotSettings = offsetof(TextureRecord, lodBias);
constexpr size_t kSlotExtent = offsetof(TextureRecord, extent);
constexpr size_t kSlotAfterExtent = kSlotExtent + sizeof(Vec4);
constexpr size_t kAfterSlots = offsetof(Material, effect);
static_assert(offsetof(TextureRecord, scale) + sizeof(Vec3) <= kSlotExtent &&
              offsetof(TextureRecord, texture) >= kSlotAfterExtent && kAfterSlots > kExtentEnd);

bool sameRange(const void* a, const void* b, size_t from, size_t to) {
  return std::memcmp(static_cast<const unsigned char*>(a) + from, static_cast<const unsigned char*>(b) + from,
                     to - from) == 0;
}

bool sameComparedBytes(const Material& a, const Material& b) {
  if (!sameRange(&a, &b, offsetof(Material, ambient), kFactorsEnd) || !sameRange(&a, &b, kAfterSlots, sizeof(Material)))
    return false;
  for (int32_t unit = 0; unit < kMaterialTextureUnits; ++unit) {
    const TextureRecord& x = a.texture[unit];
    const TextureRecord& y = b.texture[unit];
    if (x.texture != y.texture) return false;
    if (y.texture == nullptr) continue;
    if (!sameRange(&x, &y, kSlotSettings, kSlotExtent) || !sameRange(&x, &y, kSlotAfterExtent, sizeof(TextureRecord)))
      return false;
  }
  return true;
}

// Compares one field; when it changed, draws what was gathered under the old
// value and copies the new one.
template <typename T>
bool cacheField(NullRenderer& renderer, T& cached, const T& next) {
  if (cached == next) return false;
  renderer.flush();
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
  flush();
  primitiveCount = 0;
  return 0;
}

int NullRenderer::endFrame() {
  flush();
  ++frameCount;
  return 0;
}

int NullRenderer::setClearColor(uint32_t color) {
  if (cacheField(*this, clearColor, color)) setDirty(kDirtyClearColor);
  return 0;
}

int NullRenderer::setAmbientColor(uint32_t color) {
  if (cacheField(*this, ambientColor, color)) setDirty(kDirtyAmbientColor);
  return 0;
}

int NullRenderer::setFog(bool enabled, uint32_t color, bool linear, float start, float end, float density, bool a,
                         bool b) {
  const FogSettings next{enabled, color, linear, start, end, density, a, b};
  const bool same = fog.enabled == next.enabled && fog.color == next.color && fog.linear == next.linear &&
                    fog.start == next.start && fog.end == next.end && fog.density == next.density &&
                    fog.unused1 == next.unused1 && fog.unused2 == next.unused2;
  if (same) return 0;
  flush();
  fog = next;
  setDirty(kDirtyFog);
  return 0;
}

int NullRenderer::setTint(uint32_t color) {
  if (cacheField(*this, tint, color)) setDirty(kDirtyTint);
  return 0;
}

int NullRenderer::setDepthInUse(bool inUse) {
  if (cacheField(*this, depthInUse, inUse)) {
    setDirty(kDirtyZBuffer);
    setDirty(kDirtyZWriteEnable);
    setDirty(kDirtyMaterial);
  }
  return 0;
}

int NullRenderer::setBlendMode(int32_t mode) {
  if (cacheField(*this, blendMode, mode)) setDirty(kDirtyBlendMode);
  return 0;
}

int NullRenderer::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  return setViewportRect(x, y, x + width, y + height);
}

int NullRenderer::setViewportRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (viewportX0 == x0 && viewportY0 == y0 && viewportX1 == x1 && viewportY1 == y1) return 0;
  flush();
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
  renderer.flush();
  cached = next;
  renderer.setDirty(flag);
  return 0;
}

int NullRenderer::setViewMatrix(const Mat4& m) { return cacheMatrix(*this, view, m, kDirtyView); }
int NullRenderer::setWorldMatrix(const Mat4& m) { return cacheMatrix(*this, world, m, kDirtyWorld); }
int NullRenderer::setProjectionMatrix(const Mat4& m) { return cacheMatrix(*this, projection, m, kDirtyProjection); }

int NullRenderer::setMaterial(const Material& next) {
  bool changed = false;
  forEachMaterialField(material, next, [&](auto& cached, const auto& value, int32_t flag) {
    if (sameValue(cached, value)) return;
    if (!changed) flush();
    cached = value;
    setDirty(flag);
    if (flag >= kDirtyFirstUnit && flag < kDirtyEffect) setDirty(unitDirtyFlag(unitOfFlag(flag), kUnitAny));
    changed = true;
  });
  // Only shaders read the extent, and they read it at every draw.
  material.texture[0].extent = next.texture[0].extent;
  if (changed) setDirty(kDirtyMaterial);
  return 0;
}

bool NullRenderer::materialMatches(const Material& next) const {
  bool same = true;
  forEachMaterialField(material, next,
                       [&](const auto& cached, const auto& value, int32_t) { same = same && sameValue(cached, value); });
  return same;
}

// Unlit, unshaded, plainly filled triangles of the 2-D pass (whose view is
// the identity): what is drawn does not depend on being drawn alone. Camera
// scenes and lit or shaded meshes draw one by one as before.
// This and addToBatch are drawMesh's own steps, inlined into it: a batched
// draw makes one call into the cache instead of three.
inline bool NullRenderer::batches(const Mat4& viewMatrix, const Mat4& worldMatrix,
                                  const MeshComponent* component) const {
  if (component == nullptr || component->vbo != nullptr) return false;
  const Material& next = component->material;
  if (next.effect != nullptr || next.lighting || next.renderMode != kRenderModeNormal) return false;
  if (!exactIdentity(viewMatrix) || !QuadBatch::affine(worldMatrix) || !QuadBatch::fits(*component)) return false;
  return !rendererEnvironment().showWireframe();
}

[[gnu::always_inline]] inline int NullRenderer::addToBatch(const Mat4& projectionMatrix, const Mat4& worldMatrix,
                                                           uint32_t tintColor, int32_t mode,
                                                           const MeshComponent& component) {
  const Material& next = component.material;
  // The tint rides in the vertex colour only where that gives the very same
  // product: white vertices and diffuse, and a texture stage that multiplies
  // by the vertex colour. Otherwise it stays the constant colour and a change
  // of tint starts a new batch.
  const bool tintInVertices = tintColor != kWhite && next.diffuse == kWhite && !next.additiveColor &&
                              !next.transparentAlphaChannel && vertexColoursModulate() &&
                              QuadBatch::allVerticesWhite(component);
  const uint32_t stateTint = tintInVertices ? kWhite : tintColor;
  if (!batch_.empty()) {
    // Pictures of one page carry copies of one material: equal bytes
    // settle it without the field by field comparison. Where the compared
    // fields' bytes equal the batch's, the field by field comparison gives
    // what it gave for the batch's own material (the cache's material is
    // changed only by setMaterial and forgetTexture, which draw the batch
    // first), so the other bytes matter only when that was false (a NaN).
    const bool sameMaterial = sameComparedBytes(batchMaterial_, next)
                                  ? batchMatchesItself_ || sameBytesButExtent(batchMaterial_, next)
                                  : materialMatches(next);
    const bool sameState =
        blendMode == mode && tint == stateTint && sameElements(projection, projectionMatrix) && sameMaterial;
    if (!sameState || !batch_.hasRoomFor(component.vertexCount, component.indexCount)) flush();
  }
  if (batch_.empty()) {
    const Mat4& identity = identityMatrix();
    setProjectionMatrix(projectionMatrix);
    setViewMatrix(identity);
    setWorldMatrix(identity);
    setTint(stateTint);
    setBlendMode(mode);
    setMaterial(next);
    copyMaterial(batchMaterial_, next);
    batchMatchesItself_ = materialMatches(batchMaterial_);
  }
  batch_.append(component, worldMatrix, tintInVertices ? &tintColor : nullptr);
  primitiveCount += component.indexCount / 3;
  return 0;
}

int NullRenderer::drawMesh(const Mat4& projectionMatrix, const Mat4& viewMatrix, const Mat4& worldMatrix,
                           uint32_t tintColor, int32_t mode, MeshComponent* component) {
  if (batches(viewMatrix, worldMatrix, component))
    return addToBatch(projectionMatrix, worldMatrix, tintColor, mode, *component);
  return drawAlone(projectionMatrix, viewMatrix, worldMatrix, tintColor, mode, component);
}

int NullRenderer::drawAlone(const Mat4& projectionMatrix, const Mat4& viewMatrix, const Mat4& worldMatrix,
                            uint32_t tintColor, int32_t mode, MeshComponent* component) {
  flush();
  setProjectionMatrix(projectionMatrix);
  setViewMatrix(viewMatrix);
  setWorldMatrix(worldMatrix);
  setTint(tintColor);
  setBlendMode(mode);
  drawMeshComponent(component);
  return 0;
}

void NullRenderer::flush() {
  if (batch_.empty() || flushing_) return;
  flushing_ = true;
  drawBatch(batch_);
  batch_.clear();
  flushing_ = false;
}

void NullRenderer::forgetTexture(const Texture* texture) {
  flush();
  for (TextureRecord& unit : material.texture)
    if (unit.texture == texture) unit.texture = nullptr;
}

}  // namespace quarix
