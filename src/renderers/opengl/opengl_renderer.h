#pragma once
// The OpenGL back end: the fixed-function pipeline on a GLX context, fed
// from the state cache just before each draw.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "renderers/null/null_renderer.h"
#include "renderers/renderer_choice.h"

namespace quarix {

class GlxSurface;
class OpenGLTexture;

class OpenGLRenderer : public NullRenderer {
public:
  // Never throws: a failure is logged and leaves no usable context
  // (isReady false).
  OpenGLRenderer(WindowManager* windowManager, RendererSwitches& switches);
  ~OpenGLRenderer() override;

  int presentAndShow() override;
  bool isReady() override;
  int beginFrame() override;
  int endFrame() override;
  uint32_t toNativeColor(uint32_t color) override;
  int drawMeshComponent(MeshComponent* component) override;
  // Deletes the buffer objects drawMeshComponent made for the component.
  int releaseMeshBuffers(MeshComponent* component) override;
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override;
  int textureRecreate(Texture* texture) override;
  int textureDrop(Texture* texture) override;
  int textureUpdateRect(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                        const void* pixels) override;
  int textureUpdateLevel(Texture* texture, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                         const void* pixels) override;
  int setLights(const std::vector<Light>& lights) override;
  int clearLights() override;
  int addLight(const Light* light) override;
  int clearZBuffer() override;
  int setRenderTarget(Texture* target) override;
  int readTexturePixels(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height, void* out) override;
  int32_t maxTextureSize() override { return maxTextureSize_; }
  int setColorMask(int32_t bits) override;
  // Takes effect at once, for the draws that follow (an ambient light's
  // scene), not only from the next frame.
  int setAmbientColor(uint32_t color) override;
  int setStencilMode(int32_t mode) override;
  void forgetTexture(const Texture* texture) override;

  virtual int applyState();
  virtual bool isMultisampleSupported();

  // Mipmaps made by our own resize even where GL could make them (drivers
  // whose automatic mipmaps misbehave; tests of the resize path).
  void useSoftwareMipmaps(bool on) { softwareMipmapsOnly_ = on; }

  // Uploads of mesh components into their buffer objects so far: a
  // component that has not changed since its last draw adds none.
  uint64_t meshUploads() const { return meshUploads_; }

  // "OpenGL <version> <renderer><vendor>"; empty until a context exists.
  const std::string& rendererText() const { return rendererText_; }

protected:
  void drawBatch(const QuadBatch& batch) override;
  // Without a second texture unit nothing multiplies the vertex colour in.
  bool vertexColoursModulate() const override { return multitexture_; }

private:
  enum ClientArray { kVertexArray, kNormalArray, kTexCoord0, kTexCoord1, kTexCoord2, kTexCoord3, kColorArray };

  bool construct(RendererSwitches& switches);
  bool chooseFirstFormat();
  bool enableMultisampling();
  void logRendererText();
  bool initialiseGlew();
  void setDefaultState();
  void setUpTextureUnits();
  void setVerticalSync(RendererSwitches& switches);
  void forgetBindingCaches();

  void activeUnit(int32_t unit);
  void clientUnit(int32_t unit);
  void bindTexture(int32_t unit, uint32_t id);
  void matrixMode(uint32_t mode);
  void setClientArray(ClientArray array, int32_t stride, const void* pointer);
  void disableClientArray(ClientArray array);
  void bindArrayBuffer(uint32_t buffer);
  void bindElementBuffer(uint32_t buffer);
  // Binds the component's vertex and index buffer objects, making or
  // refilling them when its arrays differ from what they hold.
  void bindMeshBuffers(MeshComponent& component);
  void drawElements(uint32_t mode, const MeshComponent& component);
  void countDrawnVertices(int32_t vertices);

  void applyMatrices();
  void applyTextureColour();
  void applyBlendMode();
  void applyFog();
  void applyMaterial();
  void applyUnit(int32_t unit);
  void applyTextureStages();
  void applyEffect();
  bool samplesBaseLevelOnly(const QuadBatch& batch);
  void applyMaterialColours();
  void applySwitches();
  void feedShader();

  void setLightParameters(uint32_t glLight, const Light& light);
  void specifyLevelZero(OpenGLTexture& texture, const void* pixels);
  void specifyEmptyLevels(OpenGLTexture& texture);
  void buildSoftwareMipmaps(OpenGLTexture& texture);
  void setUpRenderTarget(OpenGLTexture& target);
  void endRenderTarget();

  std::unique_ptr<GlxSurface> surface_;
  bool ready_ = false;
  uint32_t whiteTexture_ = 0;
  int32_t maxTextureSize_ = 0;
  int32_t activeUnit_ = -1;
  int32_t clientUnit_ = -1;
  std::array<int64_t, 4> boundTextures_{};
  std::array<bool, 7> clientArrays_{};
  uint32_t matrixMode_ = 0;
  uint32_t arrayBuffer_ = 0;
  uint32_t elementBuffer_ = 0;
  uint64_t meshUploads_ = 0;
  uint32_t batchBuffer_ = 0;  // the streaming vertex buffer of batches
  int32_t verticesSinceFlush_ = 0;
  Texture* renderTarget_ = nullptr;
  std::string rendererText_;
  std::vector<uint32_t> enabledLights_;  // GL lights addLight switched on
  bool multitexture_ = false;
  bool singleStage_ = false;  // unit 0 takes the vertex colour; unit 3 is off
  bool framebufferObjects_ = false;
  bool softwareMipmapsOnly_ = false;
};

}  // namespace quarix
