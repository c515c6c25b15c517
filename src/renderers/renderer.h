#pragma once
// The one object everything on the screen goes through. `Renderer` is the
// interface with the answers of a renderer that can do nothing; back ends
// derive from the state cache (`NullRenderer`) and override what they do.
// Used on the window thread only.

#include <cstdint>
#include <vector>

#include "objects/values/value_types.h"

namespace quarix {

struct Light;
struct Material;
struct MeshComponent;
class Texture;

class Renderer {
public:
  virtual ~Renderer() = default;

  virtual int presentAndShow() { return -1; }
  virtual bool isReady() { return true; }
  virtual int beginFrame() { return -1; }
  // Non-zero: the frame was not presented.
  virtual int endFrame() { return -1; }
  // A 0xRRGGBBAA colour in the back end's own byte order.
  virtual uint32_t toNativeColor(uint32_t color) { return color; }
  virtual int setClearColor(uint32_t /*color*/) { return -1; }
  virtual int setAmbientColor(uint32_t /*color*/) { return -1; }
  virtual int setFog(bool /*enabled*/, uint32_t /*color*/, bool /*linear*/, float /*start*/, float /*end*/,
                     float /*density*/, bool /*unused1*/, bool /*unused2*/) {
    return -1;
  }
  virtual int setTint(uint32_t /*color*/) { return -1; }
  virtual int setBlendMode(int32_t /*mode*/) { return -1; }
  virtual int setViewport(int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/) { return -1; }
  virtual int setViewportRect(int32_t /*x0*/, int32_t /*y0*/, int32_t /*x1*/, int32_t /*y1*/) { return -1; }
  virtual int setViewMatrix(const Mat4& /*view*/) { return -1; }
  virtual int setWorldMatrix(const Mat4& /*world*/) { return -1; }
  virtual int setProjectionMatrix(const Mat4& /*projection*/) { return -1; }
  virtual int setMaterial(const Material& /*material*/) { return -1; }
  virtual int drawMesh(const Mat4& /*projection*/, const Mat4& /*view*/, const Mat4& /*world*/, uint32_t /*tint*/,
                       int32_t /*blendMode*/, MeshComponent* /*component*/) {
    return -1;
  }
  // Draws what the back end has gathered so far. Anyone reading the drawing
  // back other than through the renderer calls it first.
  virtual void flush() {}
  virtual int drawMeshComponent(MeshComponent* /*component*/) { return -1; }
  // Called when a component is destroyed.
  virtual int releaseMeshBuffers(MeshComponent* /*component*/) { return -1; }
  virtual Texture* textureCreate(int32_t /*format*/, int32_t /*flags*/, int32_t /*width*/, int32_t /*height*/) { return nullptr; }
  virtual int textureRecreate(Texture* /*texture*/) { return -1; }
  // Releases the device texture; the owner deletes the record afterwards.
  virtual int textureDrop(Texture* /*texture*/) { return -1; }
  // Pixels are width × height, tightly packed in the texture's format.
  virtual int textureUpdateRect(Texture* /*texture*/, int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/,
                                const void* /*pixels*/) {
    return -1;
  }
  // Replaces a rectangle of one level (0, or a smaller level of a texture
  // with mipmaps) and makes no mipmaps from it: the caller brings every
  // level it changes.
  virtual int textureUpdateLevel(Texture* /*texture*/, int32_t /*level*/, int32_t /*x*/, int32_t /*y*/, int32_t /*width*/,
                                 int32_t /*height*/, const void* /*pixels*/) {
    return -1;
  }
  virtual int setLights(const std::vector<Light>& /*lights*/) { return -1; }
  virtual int clearLights() { return -1; }
  virtual int addLight(const Light* /*light*/) { return -1; }
  virtual int clearZBuffer() { return -1; }
  // The 2-D walk draws in its own order, every draw at depth 0: there the
  // depth test and depth writes are off whatever a material asks. A
  // camera's scene turns them back on. On until told.
  virtual int setDepthInUse(bool /*inUse*/) { return -1; }
  // A texture, or null for the window.
  virtual int setRenderTarget(Texture* /*target*/) { return -1; }
  // Rows bottom first, width × height × the texture's bytes per pixel.
  virtual int readTexturePixels(Texture* /*texture*/, int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/,
                                void* /*out*/) {
    return -1;
  }
  virtual bool prefersDedicatedTextures() { return false; }
  // Render targets may have any size.
  virtual bool supportsNonPowerOfTwo() { return false; }
  virtual int32_t maxTextureSize() { return -1; }
  virtual int onWindowResized() { return 1; }
  // Bits: 1 red, 2 green, 4 blue, 8 alpha.
  virtual int setColorMask(int32_t /*bits*/) { return -1; }
  // 0 off, 1 write the clip mask, 2 draw inside it, 3 draw outside it.
  virtual int setStencilMode(int32_t /*mode*/) { return -1; }

  // A texture record is going away: drop every cached reference to it.
  virtual void forgetTexture(const Texture* /*texture*/) {}
};

}  // namespace quarix
