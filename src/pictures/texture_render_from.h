#pragma once
// Drawing an object, a contained layer or a whole layer into a texture_2d.
// The texture side (its page, the render target, the viewport, the window's
// size and scale) lives here; which tree is drawn and the walk itself belong
// to the runtime host, which installs a TextureTreeDrawer in the service
// registry. Without one (unit tests, tools) nothing can be drawn.

#include <cstdint>

#include "pictures/texture_records.h"

namespace quarix {

class TextureTreeDrawer {
public:
  virtual ~TextureTreeDrawer() = default;
  // Whether a tree can be drawn for the texture: with a source, the layer
  // the source belongs to (for a "layer" object, the layer it runs) must
  // exist; without one, the texture's own layer.
  virtual bool canDraw(const void* texture, const void* source) = 0;
  // Walks that tree with drawing on, the source (when there is one) at the
  // origin as if it had no parent. The render target and frame are set.
  virtual void draw(const void* texture, const void* source) = 0;
};

// render_from with a source object or without one (the texture's own
// layer). The rectangle is accepted and not used. False when there is
// nothing to draw with or into; the page is kept from one call to the next
// while the size stays the same.
bool texture2dRenderFrom(Texture2dRecord* texture, void* source, int32_t x, int32_t y, int32_t width,
                         int32_t height);
bool texture2dRenderLayer(Texture2dRecord* texture, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace quarix
