#pragma once
// The state cache every back end builds on: a copy of each setting with a
// dirty flag, raised only when a setter changes the value. It draws nothing;
// back ends apply the raised flags just before a draw and clear them.
//
// It also gathers runs of unlit 2-D draws into one batch (quad_batch.h):
// while a batch is open the cache holds the batch's state (its world and
// view matrices are identities), and every setter that changes a value
// draws the batch first, so draws keep their order and each its own state.
// Whoever reads the drawing back without going through the renderer calls
// flush() first.

#include <array>
#include <cstdint>
#include <vector>

#include "objects/values/value_types.h"
#include "renderers/null/dirty_flags.h"
#include "renderers/null/quad_batch.h"
#include "renderers/renderer.h"
#include "scene3d/records/light.h"
#include "scene3d/records/material.h"

namespace quarix {

class Shader;
class WindowManager;

struct FogSettings {
  bool enabled = false;
  uint32_t color = 0xFFFFFFFF;
  bool linear = true;
  float start = 50.0f;
  float end = 100.0f;
  float density = 0.01f;
  bool unused1 = false;
  bool unused2 = false;
};

class NullRenderer : public Renderer {
public:
  // Links itself to the window manager (which may be null in tests).
  explicit NullRenderer(WindowManager* windowManager);
  ~NullRenderer() override;

  int presentAndShow() override { return -1; }
  int beginFrame() override;
  int endFrame() override;
  int setClearColor(uint32_t color) override;
  int setAmbientColor(uint32_t color) override;
  int setFog(bool enabled, uint32_t color, bool linear, float start, float end, float density,
             bool unused1, bool unused2) override;
  int setTint(uint32_t color) override;
  int setBlendMode(int32_t mode) override;
  int setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
  int setViewportRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  int setViewMatrix(const Mat4& m) override;
  int setWorldMatrix(const Mat4& m) override;
  int setProjectionMatrix(const Mat4& m) override;
  int setMaterial(const Material& material) override;
  int drawMesh(const Mat4& projection, const Mat4& view, const Mat4& world, uint32_t tint, int32_t blendMode,
               MeshComponent* component) override;
  int drawMeshComponent(MeshComponent* /*component*/) override { return 0; }
  int releaseMeshBuffers(MeshComponent* /*component*/) override { return 0; }
  int setLights(const std::vector<Light>& /*lights*/) override { return 0; }
  int clearLights() override { return 0; }
  int addLight(const Light* /*light*/) override { return 0; }
  int clearZBuffer() override { return 0; }
  int setDepthInUse(bool inUse) override;
  // Draws the open batch, if any, with the state it was gathered under.
  void flush() override;
  void forgetTexture(const Texture* texture) override;

  // Nothing setMaterial(next) would raise a flag for.
  bool materialMatches(const Material& next) const;
  const QuadBatch& batch() const { return batch_; }

  bool isDirty(int32_t flag) const { return dirty_[static_cast<size_t>(flag)]; }
  void setDirty(int32_t flag, bool value = true) { dirty_[static_cast<size_t>(flag)] = value; }
  void raiseAllDirty() { dirty_.fill(true); }
  void clearAllDirty() { dirty_.fill(false); }

  // Two matrices are equal when both carry the identity flag or all their
  // elements are equal.
  static bool sameMatrix(const Mat4& a, const Mat4& b);

  WindowManager* windowManager;
  bool created = false;
  int32_t viewportX0 = 0, viewportY0 = 0, viewportX1 = 0, viewportY1 = 0;
  bool stencilAvailable = false;
  int32_t frameCount = 0;
  int32_t primitiveCount = 0;
  Vec3 eyePosition{0.0f, 0.0f, 0.0f};
  Material material{};
  int32_t textureCount = 0;
  int32_t textureBytes = 0;
  uint32_t clearColor = 0xFFFFFFFF;
  uint32_t ambientColor = 0x000000FF;
  FogSettings fog;
  int32_t maxLights = 0;
  std::vector<Light> lights;
  int32_t lightsAdded = 0;
  uint32_t tint = 0xFFFFFFFF;
  bool depthInUse = true;  // materials' depth switches apply (off in the 2-D walk)
  int32_t blendMode = 1;
  Mat4 projection{};
  Mat4 view{};
  Mat4 world{};
  bool depthWrite = false;
  bool depthDirty = false;
  Shader* boundShader = nullptr;
  int32_t colorMask = -1;

protected:
  // The back end's draw of a batch, with the cached state applied.
  virtual void drawBatch(const QuadBatch& /*batch*/) {}
  // Whether a vertex colour multiplies into what is drawn, so that a tint
  // may travel in it.
  virtual bool vertexColoursModulate() const { return true; }

private:
  // drawMesh's own steps, defined inline in the cache's file, so callable
  // from there only. The draw goes into the batch rather than being drawn
  // on its own:
  bool batches(const Mat4& view, const Mat4& world, const MeshComponent* component) const;
  // The draw that does not join the batch, kept out of drawMesh's own
  // code so that the batched path stays short.
  [[gnu::noinline]] int drawAlone(const Mat4& projection, const Mat4& view, const Mat4& world, uint32_t tint,
                                  int32_t blendMode, MeshComponent* component);
  // Returns drawMesh's result.
  int addToBatch(const Mat4& projection, const Mat4& world, uint32_t tint, int32_t blendMode,
                  const MeshComponent& component);
  std::array<bool, kDirtyFlagCount> dirty_{};
  QuadBatch batch_;
  Material batchMaterial_{};  // the material the open batch began with
  bool batchMatchesItself_ = true;  // materialMatches(batchMaterial_), once per batch
  bool flushing_ = false;
};

}  // namespace quarix
