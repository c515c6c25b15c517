// render_from: the texture_2d's page becomes the render target for one frame
// of the chosen tree. Everything the walk reads of the window (viewport,
// client size, scale) is switched to the page for that frame and put back.
#include "pictures/texture_render_from.h"

#include <cmath>

#include "images/image.h"
#include "pictures/texture_natives.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/null/null_renderer.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "window/script/window_record.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The window state a render into a texture replaces for its frame.
class WindowStateForPage {
public:
  WindowStateForPage(Renderer& renderer, PixelSize page) : renderer_(renderer) {
    if (auto* cache = dynamic_cast<NullRenderer*>(&renderer)) {
      viewport_[0] = cache->viewportX0;
      viewport_[1] = cache->viewportY0;
      viewport_[2] = cache->viewportX1;
      viewport_[3] = cache->viewportY1;
    }
    renderer.setViewport(0, 0, page.width, page.height);
    if ((manager_ = services().find<WindowManager>()) != nullptr) {
      client_ = {manager_->width, manager_->height};
      manager_->width = page.width;
      manager_->height = page.height;
    }
    if ((window_ = processWindowRecord()) != nullptr) {
      scaleX_ = window_->scale.x;
      scaleY_ = window_->scale.y;
      window_->scale.x = 1.0f;
      window_->scale.y = 1.0f;
    }
  }
  ~WindowStateForPage() {
    renderer_.setViewportRect(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    if (manager_ != nullptr) {
      manager_->width = client_.width;
      manager_->height = client_.height;
    }
    if (window_ != nullptr) {
      window_->scale.x = scaleX_;
      window_->scale.y = scaleY_;
    }
    renderer_.setRenderTarget(nullptr);
  }
  WindowStateForPage(const WindowStateForPage&) = delete;
  WindowStateForPage& operator=(const WindowStateForPage&) = delete;

private:
  Renderer& renderer_;
  int32_t viewport_[4] = {0, 0, 0, 0};
  WindowManager* manager_ = nullptr;
  PixelSize client_;
  WindowRecord* window_ = nullptr;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
};

// The page a render of w x h needs: exactly that size where render targets
// may have any size, else both sides rounded up to powers of two.
PixelSize pageSizeFor(Renderer& renderer, PixelSize content) {
  if (renderer.supportsNonPowerOfTwo()) return content;
  return {nextPowerOfTwo(content.width), nextPowerOfTwo(content.height)};
}

// The held page when it fits, else a new one; its texture exists on return.
Texture* targetPage(Texture2dRecord& texture, Renderer& renderer, PixelSize content) {
  const PixelSize page = pageSizeFor(renderer, content);
  // A slot is compared with the page it would be made as, not with the
  // content: a rounded-up page never equals the content and would be
  // remade on every call.
  if (texture.slot != nullptr && (texture.slot->width != page.width || texture.slot->height != page.height)) {
    releaseTexture2d(&texture);
  }
  texture.base.texture = nullptr;
  if (texture.slot == nullptr) {
    const int32_t flags = renderer.supportsNonPowerOfTwo() ? kSlotRenderTarget : 0;
    texture.slot =
        textureAtlas().atlasAllocateDedicated(static_cast<int32_t>(kImageRgba), flags, page.width, page.height);
    if (texture.slot == nullptr) return nullptr;
  }
  if (textureAtlas().atlasFillSlot(texture.slot) != 0 || texture.slot->page == nullptr) {
    releaseTexture2d(&texture);
    return nullptr;
  }
  return texture.slot->page->texture;
}

bool renderInto(Texture2dRecord* texture, const void* source) {
  if (texture == nullptr) return false;
  auto* drawer = services().find<TextureTreeDrawer>();
  Renderer* renderer = services().find<Renderer>();
  if (drawer == nullptr || renderer == nullptr || !drawer->canDraw(texture, source)) return false;
  const PixelSize content{static_cast<int32_t>(std::trunc(texture->size.x)),
                          static_cast<int32_t>(std::trunc(texture->size.y))};
  if (content.width <= 0 || content.height <= 0) {
    logPrintf(kLogWarning, "texture_2d.render_from: size %dx%d has nothing to draw into", content.width,
              content.height);
    return false;
  }
  Texture* page = targetPage(*texture, *renderer, content);
  if (page == nullptr) return false;
  {
    const WindowStateForPage forPage(*renderer, content);
    if (renderer->setRenderTarget(page) != 0) return false;
    renderer->beginFrame();
    drawer->draw(texture, source);
    renderer->endFrame();
  }
  texture->base.texture = page;
  // A page drawn into has no mipmaps; a flag left from a loaded picture
  // would make a material sample levels that do not exist.
  texture->base.hasMipmaps = page->hasMipmaps;
  return true;
}

}  // namespace

bool texture2dRenderFrom(Texture2dRecord* texture, void* source, int32_t, int32_t, int32_t, int32_t) {
  // A null source would draw the texture's whole layer: that is the other form.
  if (source == nullptr) return false;
  return renderInto(texture, source);
}

bool texture2dRenderLayer(Texture2dRecord* texture, int32_t, int32_t, int32_t, int32_t) {
  return renderInto(texture, nullptr);
}

}  // namespace quarix
