// The 3-D objects' conversions between their own space and the window,
// over the installed renderer's viewport and the WINDOW scale.
#include "renderers/null/null_renderer.h"
#include "scene/scene_math.h"
#include "scene/visobj_natives.h"
#include "support/service_registry.h"
#include "window/script/window_record.h"

namespace quarix {

namespace {

// Gathers the viewport and window scale and hands them to the scene arithmetic, which converts a
// 3-D point in place. Both natives reject null arguments and read the space afresh on each call,
// so a resized window or changed scale takes effect at once. Without a NullRenderer the viewport
// stays all zero.
struct WindowSpace {
  PixelRect viewport{0, 0, 0, 0};
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

WindowSpace windowSpace() {
  WindowSpace space;
  if (auto* cache = dynamic_cast<NullRenderer*>(services().find<Renderer>())) {
    space.viewport = {cache->viewportX0, cache->viewportY0, cache->viewportX1, cache->viewportY1};
  }
  if (const WindowRecord* window = processWindowRecord()) {
    // A zero or negative scale is ignored per axis, leaving 1.
    if (window->scale.x > 0.0f) space.scaleX = window->scale.x;
    if (window->scale.y > 0.0f) space.scaleY = window->scale.y;
  }
  return space;
}

}  // namespace

bool visobj3dLocalToSystem(Visobj3dRecord* object, Vec3* point) {
  if (object == nullptr || point == nullptr) return false;
  const WindowSpace space = windowSpace();
  return localToWindow3d(*object, space.viewport, space.scaleX, space.scaleY, *point);
}

bool visobj3dSystemToLocal(Visobj3dRecord* object, Vec3* point) {
  if (object == nullptr || point == nullptr) return false;
  const WindowSpace space = windowSpace();
  // Equal opposite edges, as in the all-zero default, span nothing that a window point could be
  // mapped back from.
  if (space.viewport.x1 == space.viewport.x0 || space.viewport.y1 == space.viewport.y0) return false;
  return windowToLocal3d(*object, space.viewport, space.scaleX, space.scaleY, *point);
}

}  // namespace quarix
