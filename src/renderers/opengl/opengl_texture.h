#pragma once
// A texture with its OpenGL objects.

#include <cstdint>

#include "renderers/texture.h"

namespace quarix {

class OpenGLTexture : public Texture {
public:
  using Texture::Texture;

  uint32_t textureId = 0;
  uint32_t dataFormat = 0;      // layout of the pixels handed to uploads
  uint32_t internalFormat = 0;  // storage asked of GL
  uint32_t framebuffer = 0;     // render targets only
  uint32_t depthBuffer = 0;
  bool hardwareMipmaps = false;
  // The render target's framebuffer has been made (or found wanting). Kept
  // apart from the flags, whose bit 1 says "render target".
  bool renderTargetReady = false;
};

}  // namespace quarix
