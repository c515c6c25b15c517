#pragma once
// Whether the renderer applies materials' depth switches, for the span of
// one pass: off for the 2-D walk (its order decides what is in front), on
// for a camera's scene; the pass around it gets its own setting back.
#include "renderers/null/null_renderer.h"

namespace quarix {

class DepthUseScope {
public:
  DepthUseScope(Renderer* renderer, bool inUse) : renderer_(renderer) {
    if (renderer_ == nullptr) return;
    if (const auto* cache = dynamic_cast<const NullRenderer*>(renderer_)) before_ = cache->depthInUse;
    renderer_->setDepthInUse(inUse);
  }
  ~DepthUseScope() {
    if (renderer_ != nullptr) renderer_->setDepthInUse(before_);
  }
  DepthUseScope(const DepthUseScope&) = delete;
  DepthUseScope& operator=(const DepthUseScope&) = delete;

private:
  Renderer* renderer_;
  bool before_ = true;
};

}  // namespace quarix
