#pragma once
// A window manager without a window: the platform operations only keep
// the state a real window would report, and the pump runs the queued
// window-thread work. Tests drive it by calling the event operations and
// the key entry points directly.

#include "window/window_manager.h"

namespace quarix {

class NullWindowManager : public WindowManager {
public:
  NullWindowManager(int32_t x, int32_t y, int32_t width, int32_t height, int32_t decorations)
      : WindowManager(x, y, width, height, decorations) {}

  int32_t captureMouse() override { return 0; }
  int32_t releaseMouse() override { return 0; }
  int32_t setCursor(int32_t kind) override;
  int32_t showCursor(bool visible) override;
  int32_t setSize(int32_t width, int32_t height) override;
  int32_t setDecorations(int32_t decorations) override;
  int32_t setTitle(const std::u16string& title) override;
  int32_t setPosition(int32_t x, int32_t y) override;
  int32_t minimize() override;
  int32_t maximize() override;
  int32_t restore() override;
  int32_t pumpMessages() override;
  int32_t focus(bool) override { return 0; }
  int32_t toFront() override { return 0; }
  int32_t toBack() override { return 0; }
  int32_t toFrontmost() override { return 0; }
  int32_t showWindow() override;
};

}  // namespace quarix
