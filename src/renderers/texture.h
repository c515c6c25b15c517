#pragma once
// A texture as the renderers make it; back ends derive from it and add their
// device handles. Release the device texture (`Renderer::textureDrop`)
// before deleting the record.

#include <cstdint>
#include <string>

#include "images/image.h"

namespace quarix {

// Pixel layouts are the image record's types; the renderers call the
// one-channel layout by what it holds on a device.
inline constexpr int32_t kImageOneChannel = kImageGrey;

// Texture flag bits. The atlas slot bits (4, 8, 0x10, 0x20) travel with a
// page texture and mean nothing to the renderers.
inline constexpr int32_t kTextureMipmaps = 1;
inline constexpr int32_t kTextureRenderTarget = 2;

// 1, 3 or 4 for the image types, 0 for anything else.
int32_t bytesPerPixelOf(int32_t format);

class Texture {
public:
  // Clears the mipmap flag first when mipmapping is switched off.
  Texture(int32_t format, int32_t flags, int32_t width, int32_t height);
  // Clears the installed renderer's cached references to this texture.
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int32_t format;
  int32_t flags;
  int32_t width;
  int32_t height;
  int32_t bytesPerPixel;
  int32_t byteSize;
  bool dirty = false;
  bool hasMipmaps;
  std::u16string name;
};

}  // namespace quarix
