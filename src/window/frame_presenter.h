#pragma once
// The renderer's frame operations as the main loop uses them. The renderer
// (src/renderers/) installs an implementation in the service registry; the
// loop runs without one (nothing is drawn, the window is still shown).

#include <cstdint>

namespace quarix {

class FramePresenter {
public:
  virtual ~FramePresenter() = default;
  // Presents a first frame and maps the window; non-zero on failure.
  virtual int32_t presentAndShow() = 0;
  virtual int32_t beginFrame() = 0;
  // Non-zero when the frame could not be presented (a lost device).
  virtual int32_t endFrame() = 0;
  // A vertical gradient behind everything at depth 0.9: the upper edge in
  // `top`, the lower in `bottom` (0xRRGGBBAA).
  virtual void drawBackgroundQuad(uint32_t top, uint32_t bottom) = 0;
  // The window's client area changed: the viewport follows it.
  virtual void resize(int32_t width, int32_t height) = 0;
  // What every frame, and every render into a texture, is cleared to
  // (0xRRGGBBAA).
  virtual void setClearColor(uint32_t color) = 0;
};

}  // namespace quarix
