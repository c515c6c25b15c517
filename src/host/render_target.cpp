/*
 * Gathers the renderer, viewport, stencil support and window scale for a render walk, and draws
 * single objects through that renderer. The object's callback runs before its effect, tint and
 * meshes are read, so changes it makes to them count in the same draw.
 */
#include "host/render_target.h"

#include "renderers/null/null_renderer.h"
#include "host/quarix_context.h"
#include "scene/effect_natives.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"
#include "window/script/window_record.h"

namespace quarix {

RenderTarget currentRenderTarget() {
  RenderTarget target;
  target.renderer = quarixContext().renderer;
  // Any other renderer, or none, leaves the default viewport and no stencil.
  if (auto* cache = dynamic_cast<NullRenderer*>(target.renderer)) {
    target.frame.viewport = {cache->viewportX0, cache->viewportY0, cache->viewportX1, cache->viewportY1};
    target.hasStencil = cache->stencilAvailable;
  }
  if (const WindowRecord* window = processWindowRecord()) {
    // A zero or negative scale is ignored on each axis separately, keeping the frame's default.
    if (window->scale.x > 0.0f) target.frame.scaleX = window->scale.x;
    if (window->scale.y > 0.0f) target.frame.scaleY = window->scale.y;
  }
  return target;
}

void drawObject(Renderer& renderer, VisobjRecord& object, Mat4& projection, Mat4& view, Mat4& world) {
  if (object.renderCallback == nullptr || object.renderCallback(&object) != 0) return;
  // The effect's parameters are gathered anew for every object drawn with it.
  if (object.calculatedEffect != nullptr) collectEffectParameters(static_cast<EffectRecord*>(object.calculatedEffect));
  if (object.meshComponents == nullptr) return;
  // The tint crosses the interface as 0xRRGGBBAA; the back end converts it.
  const uint32_t tint = object.calculatedTint;
  for (int32_t i = 0; i < object.meshComponentCount; ++i) {
    MeshComponent* component = object.meshComponents[i];
    if (component == nullptr) continue;
    // The material is chosen by the component's index, so it is applied just before that component
    // is drawn; skipped null slots still count in the numbering.
    visobjApplyMaterial(&object, i);
    renderer.drawMesh(projection, view, world, tint, object.blendmode, component);
  }
}

}  // namespace quarix
