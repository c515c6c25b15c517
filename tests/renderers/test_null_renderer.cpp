// The state cache: which setter raises which dirty flag, and when it does not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "renderers/null/null_renderer.h"
#include "renderers/renderer_environment.h"
#include "renderers/texture.h"
#include "scene3d/records/mesh_component.h"
#include "support/service_registry.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

// Checks the renderer's state cache without any graphics output. A setter compares the new value
// with the cached one, stores a change and raises a dirty flag; an equal value leaves the flags
// down. A new renderer starts with every flag raised, so tests looking for a flag call
// clearAllDirty first. Other tests cover the link to the window, the fixed answers of the null
// back end, and texture records. Objects put into the service registry are locals and are taken
// out again before their test ends.
Mat4 identityMatrix() {
  Mat4 m{};
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
  m.identity = true;
  return m;
}

Mat4 translation(float x) {
  Mat4 m = identityMatrix();
  m.m[12] = x;
  // Without this the setters would take the matrix for an identity and see no change.
  m.identity = false;
  return m;
}

Material defaultMaterial() {
  Material m{};
  initMaterial(m);
  return m;
}

TEST(NullRendererDefaults, MatchTheStartingState) {
  WindowManager window(0, 0, 64, 64, 0);
  // The size is set before the renderer is built, because its starting viewport is taken from the
  // window: 640 by 480 here.
  window.width = 640;
  window.height = 480;
  NullRenderer renderer(&window);
  EXPECT_EQ(window.renderer, &renderer) << "linked both ways";
  EXPECT_EQ(renderer.clearColor, 0xFFFFFFFFu);
  EXPECT_EQ(renderer.ambientColor, 0x000000FFu);
  EXPECT_FALSE(renderer.fog.enabled);
  EXPECT_TRUE(renderer.fog.linear);
  EXPECT_FLOAT_EQ(renderer.fog.start, 50.0f);
  EXPECT_FLOAT_EQ(renderer.fog.end, 100.0f);
  EXPECT_FLOAT_EQ(renderer.fog.density, 0.01f);
  EXPECT_EQ(renderer.tint, 0xFFFFFFFFu);
  EXPECT_EQ(renderer.blendMode, 1);
  EXPECT_EQ(renderer.colorMask, -1);
  EXPECT_EQ(renderer.viewportX1, 640);
  EXPECT_EQ(renderer.viewportY1, 480);
  EXPECT_TRUE(renderer.view.identity);
  EXPECT_FLOAT_EQ(renderer.material.transparentAlphaRef, 1.0f);
  for (int flag = 0; flag < kDirtyFlagCount; ++flag) EXPECT_TRUE(renderer.isDirty(flag)) << "flag " << flag;
}

TEST(NullRendererDefaults, UnlinksFromTheWindowManager) {
  WindowManager window(0, 0, 64, 64, 0);
  { NullRenderer renderer(&window); }
  // The window outlives the renderer in this test, so a pointer left behind would dangle.
  EXPECT_EQ(window.renderer, nullptr);
}

// One row of the setter table: a call that changes a value from its default, and a flag it must
// raise. The call may raise further flags too, as a material change also raises the general
// material flag.
struct SetterCase {
  const char* reason;
  std::function<void(NullRenderer&)> set;
  int32_t flag;
};

// Each setter changes its value once (raising its flag) and then repeats the
// same value, which must leave every flag down.
TEST(NullRendererDirtyFlags, SetRaisesOnceAndRepeatChangesNothing) {
  Material changedAmbient = defaultMaterial();
  changedAmbient.ambient = 0x102030FF;
  Material changedSwitch = defaultMaterial();
  changedSwitch.backfaceCulling = true;
  Material changedRenderMode = defaultMaterial();
  changedRenderMode.renderMode = kRenderModeWireframe;
  Material changedAlphaRef = defaultMaterial();
  changedAlphaRef.transparentAlphaRef = 0.99f;
  // Stands for a texture by its address alone; nothing may be read through it.
  static int fakeTexture = 0;
  Material textured = defaultMaterial();
  textured.texture[1].texture = reinterpret_cast<Texture*>(&fakeTexture);
  // Differs from textured in the wrap setting alone, so the last part of the test can tell the two
  // flags apart.
  Material texturedWrap = textured;
  texturedWrap.texture[1].wrapS = true;

  const std::vector<SetterCase> cases = {
      {"clear colour", [](NullRenderer& r) { r.setClearColor(0x11223344); }, kDirtyClearColor},
      {"ambient colour", [](NullRenderer& r) { r.setAmbientColor(0x11223344); }, kDirtyAmbientColor},
      {"tint", [](NullRenderer& r) { r.setTint(0x80808080); }, kDirtyTint},
      {"blend mode", [](NullRenderer& r) { r.setBlendMode(3); }, kDirtyBlendMode},
      {"fog, one flag for all eight", [](NullRenderer& r) { r.setFog(true, 0xFF, false, 1, 2, 0.5f, false, true); },
       kDirtyFog},
      {"viewport", [](NullRenderer& r) { r.setViewport(1, 2, 3, 4); }, kDirtyViewport},
      {"view matrix", [](NullRenderer& r) { r.setViewMatrix(translation(5)); }, kDirtyView},
      {"world matrix", [](NullRenderer& r) { r.setWorldMatrix(translation(5)); }, kDirtyWorld},
      {"projection matrix", [](NullRenderer& r) { r.setProjectionMatrix(translation(5)); }, kDirtyProjection},
      {"material colour", [=](NullRenderer& r) { r.setMaterial(changedAmbient); }, kDirtyMaterialAmbient},
      {"material switch", [=](NullRenderer& r) { r.setMaterial(changedSwitch); }, kDirtyBackfaceCulling},
      {"render mode", [=](NullRenderer& r) { r.setMaterial(changedRenderMode); }, kDirtyRenderMode},
      {"alpha reference", [=](NullRenderer& r) { r.setMaterial(changedAlphaRef); }, kDirtyMaterialAlphaRef},
      {"unit 1 texture", [=](NullRenderer& r) { r.setMaterial(textured); }, unitDirtyFlag(1, kUnitTexture)},
  };
  for (const SetterCase& c : cases) {
    // A new renderer for each row, so the value set is sure to differ from the cached one.
    NullRenderer renderer(nullptr);
    renderer.clearAllDirty();
    c.set(renderer);
    EXPECT_TRUE(renderer.isDirty(c.flag)) << c.reason;
    renderer.clearAllDirty();
    c.set(renderer);
    // All flags are checked after the repeat, not just the row's own, so a setter that raises an
    // unrelated flag is caught as well.
    for (int flag = 0; flag < kDirtyFlagCount; ++flag)
      EXPECT_FALSE(renderer.isDirty(flag)) << c.reason << ": repeat raised flag " << flag;
  }

  NullRenderer renderer(nullptr);
  renderer.setMaterial(textured);
  renderer.clearAllDirty();
  // Unit 1 already holds this texture, so the wrap setting is the one difference. It raises its
  // own flag, the unit's summary flag and the material's, while the texture flag stays down.
  renderer.setMaterial(texturedWrap);
  EXPECT_TRUE(renderer.isDirty(unitDirtyFlag(1, kUnitWrapS)));
  EXPECT_TRUE(renderer.isDirty(unitDirtyFlag(1, kUnitAny)));
  EXPECT_TRUE(renderer.isDirty(kDirtyMaterial));
  EXPECT_FALSE(renderer.isDirty(unitDirtyFlag(1, kUnitTexture)));
}

TEST(NullRendererDirtyFlags, IdentityFlaggedMatricesCompareEqual) {
  NullRenderer renderer(nullptr);
  renderer.clearAllDirty();
  // The elements hold a move by 9, but the flag says identity. Two flagged matrices count as equal
  // without a look at their elements, so whoever edits a matrix must keep the flag in step.
  Mat4 flaggedButDifferent = translation(9);
  flaggedButDifferent.identity = true;
  renderer.setViewMatrix(flaggedButDifferent);
  EXPECT_FALSE(renderer.isDirty(kDirtyView));
  Mat4 sameElements = identityMatrix();
  // With the flag off on one side the elements decide, and they match the starting matrix.
  sameElements.identity = false;
  renderer.setWorldMatrix(sameElements);
  EXPECT_FALSE(renderer.isDirty(kDirtyWorld)) << "equal elements are equal";
}

TEST(NullRendererDirtyFlags, ViewportIsCachedAsARectangle) {
  NullRenderer renderer(nullptr);
  // The arguments are a corner and a size, while the cache keeps two corners: 10 + 30 = 40 and 20
  // + 40 = 60.
  renderer.setViewport(10, 20, 30, 40);
  EXPECT_EQ(renderer.viewportX0, 10);
  EXPECT_EQ(renderer.viewportY0, 20);
  EXPECT_EQ(renderer.viewportX1, 40);
  EXPECT_EQ(renderer.viewportY1, 60);
}

TEST(NullRendererDirtyFlags, UntexturedUnitZeroKeepsItsSettingsButCopiesTheExtent) {
  NullRenderer renderer(nullptr);
  static int fakeTexture = 0;
  Material textured = defaultMaterial();
  textured.texture[0].texture = reinterpret_cast<Texture*>(&fakeTexture);
  textured.texture[0].scale = {2.0f, 2.0f, 2.0f};
  renderer.setMaterial(textured);
  Material untextured = defaultMaterial();
  untextured.texture[0].extent = {0.25f, 0.5f, 0.75f, 1.0f};
  renderer.clearAllDirty();
  // Taking the texture away clears the pointer and copies the new extent, but leaves the other
  // settings of the unit alone. The scale stays at 2 and its flag stays down, so a later reader
  // must not expect defaults in an empty unit.
  renderer.setMaterial(untextured);
  EXPECT_EQ(renderer.material.texture[0].texture, nullptr);
  EXPECT_FLOAT_EQ(renderer.material.texture[0].scale.x, 2.0f) << "transform left as it was";
  EXPECT_FALSE(renderer.isDirty(unitDirtyFlag(0, kUnitTransform)));
  EXPECT_FLOAT_EQ(renderer.material.texture[0].extent.z, 0.75f);
}

TEST(NullRendererDirtyFlags, DrawMeshGoesThroughTheCachedSetters) {
  NullRenderer renderer(nullptr);
  renderer.clearAllDirty();
  const Mat4 id = identityMatrix();
  // Even with no mesh to draw, the matrices, tint and blend mode go through the setters. The world
  // matrix is the one argument that differs from the starting state, so its flag rises and the
  // others checked stay down.
  EXPECT_EQ(renderer.drawMesh(id, id, translation(1), 0xFFFFFFFF, 1, nullptr), 0);
  EXPECT_TRUE(renderer.isDirty(kDirtyWorld));
  EXPECT_FALSE(renderer.isDirty(kDirtyView));
  EXPECT_FALSE(renderer.isDirty(kDirtyTint));
  EXPECT_FALSE(renderer.isDirty(kDirtyBlendMode));
}

TEST(NullRendererTextures, RequestsFailYetFramesCount) {
  NullRenderer renderer(nullptr);
  EXPECT_EQ(renderer.textureCreate(kImageRgba, 0, 4, 4), nullptr);
  EXPECT_EQ(renderer.textureDrop(nullptr), -1);
  EXPECT_EQ(renderer.setRenderTarget(nullptr), -1);
  EXPECT_EQ(renderer.setStencilMode(1), -1);
  EXPECT_EQ(renderer.beginFrame(), 0);
  EXPECT_EQ(renderer.endFrame(), 0);
  EXPECT_EQ(renderer.endFrame(), 0);
  // Two ends against a single begin give 2, so frames are counted when they end.
  EXPECT_EQ(renderer.frameCount, 2);
}

TEST(NullRendererTextures, ADestroyedTextureLeavesTheCache) {
  NullRenderer renderer(nullptr);
  // Registered so that the texture's destructor can reach this renderer and have its pointer
  // removed from the cache.
  services().install<Renderer>(&renderer);
  auto* texture = new Texture(kImageRgba, 0, 2, 2);
  Material textured = defaultMaterial();
  textured.texture[2].texture = texture;
  renderer.setMaterial(textured);
  delete texture;
  EXPECT_EQ(renderer.material.texture[2].texture, nullptr);
  renderer.clearAllDirty();
  // The old pointer is passed again just for comparison. Had the cache kept it, the addresses
  // would match, no flag would rise and a new texture at that address would go unnoticed.
  renderer.setMaterial(textured);  // a new texture at the same address
  EXPECT_TRUE(renderer.isDirty(unitDirtyFlag(2, kUnitTexture)));
  services().install<Renderer>(nullptr);
}

class NoMipmaps : public RendererEnvironment {
public:
  bool useMipmapping() const override { return false; }
};

TEST(TextureRecord, FlagsAndSizes) {
  Texture rgba(kImageRgba, kTextureMipmaps | kTextureRenderTarget, 4, 2);
  EXPECT_EQ(rgba.bytesPerPixel, 4);
  // 4 × 2 pixels of 4 bytes give 32: the size counts the base level alone, although this texture
  // has mipmaps.
  EXPECT_EQ(rgba.byteSize, 32);
  EXPECT_TRUE(rgba.hasMipmaps);
  Texture odd(7, 0, 4, 4);
  EXPECT_EQ(odd.bytesPerPixel, 0) << "unknown format";
  NoMipmaps environment;
  // The setting is consulted when a texture is constructed, so it must be installed before the
  // next one is made.
  services().install<RendererEnvironment>(&environment);
  Texture noMipmaps(kImageBgr, kTextureMipmaps | kTextureRenderTarget, 4, 4);
  // The mipmap bit alone is removed; the render target bit passed with it survives.
  EXPECT_EQ(noMipmaps.flags, kTextureRenderTarget) << "mipmap flag cleared when mipmapping is off";
  EXPECT_FALSE(noMipmaps.hasMipmaps);
  services().install<RendererEnvironment>(nullptr);
}

}  // namespace
}  // namespace quarix
