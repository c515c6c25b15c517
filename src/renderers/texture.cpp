/*
 * Sets up and retires texture records, deriving pixel size, byte size and mipmap use from the
 * requested format and flags.
 */
#include "renderers/texture.h"

#include "renderers/renderer.h"
#include "renderers/renderer_environment.h"
#include "support/service_registry.h"

namespace quarix {

// An unlisted format yields 0, which makes the texture's byteSize 0 too.
int32_t bytesPerPixelOf(int32_t format) {
  switch (format) {
    case kImageOneChannel: return 1;
    case kImageRgb:
    case kImageBgr: return 3;
    case kImageRgba: return 4;
    default: return 0;
  }
}

namespace {

int32_t adjustedFlags(int32_t flags) {
  if (!rendererEnvironment().useMipmapping()) flags &= ~kTextureMipmaps;
  return flags;
}

}  // namespace

// hasMipmaps reads the adjusted member, not the flags_ argument, so flags must be declared before
// it in the class.
Texture::Texture(int32_t format_, int32_t flags_, int32_t width_, int32_t height_)
    : format(format_),
      flags(adjustedFlags(flags_)),
      width(width_),
      height(height_),
      bytesPerPixel(bytesPerPixelOf(format_)),
      byteSize(width_ * height_ * bytesPerPixelOf(format_)),
      hasMipmaps((flags & kTextureMipmaps) != 0) {}

Texture::~Texture() {
  if (Renderer* renderer = services().find<Renderer>()) renderer->forgetTexture(this);
}

RendererEnvironment& rendererEnvironment() {
  static RendererEnvironment defaults;
  // Looked up on every call, so an environment installed later replaces the defaults.
  RendererEnvironment* installed = services().find<RendererEnvironment>();
  return installed ? *installed : defaults;
}

}  // namespace quarix
