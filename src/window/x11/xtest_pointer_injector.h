#pragma once
// The system pointer driven from a touch source's thread through the X
// server's test extension, on a connection of the injector's own.

#include <cstdint>

#include "window/touch/irtouch_library_source.h"

typedef struct _XDisplay Display;

namespace quarix {

class XTestPointerInjector : public PointerInjector {
public:
  XTestPointerInjector();
  ~XTestPointerInjector() override;
  XTestPointerInjector(const XTestPointerInjector&) = delete;
  XTestPointerInjector& operator=(const XTestPointerInjector&) = delete;

  void moveTo(int32_t x, int32_t y) override;
  void leftButton(bool press) override;
  int32_t screenWidth() const override { return width_; }
  int32_t screenHeight() const override { return height_; }

private:
  Display* display_ = nullptr;
  int32_t width_ = 0, height_ = 0;
};

}  // namespace quarix
