// The render walk of a layer's 2-D objects: matrices, inherited tint and
// visibility, bounds, culling, stencil clipping and drawing.
#include <algorithm>

#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "objects/values/matrix_ops.h"
#include "renderers/null/null_renderer.h"
#include "scene/scene_math.h"
#include "scene/visobj_records.h"
#include "window/script/window_record.h"

namespace quarix {

namespace {

constexpr int32_t kStencilOff = 0;
constexpr int32_t kStencilWrite = 1;
constexpr int32_t kStencilTest = 2;

Visobj2dRecord* asVisobj2d(const ScriptObject* object) {
  return reinterpret_cast<Visobj2dRecord*>(const_cast<ScriptObject*>(object));
}

// What the walk needs from the renderer and the window, read once per walk.
struct RenderTarget {
  Renderer* renderer = nullptr;
  PixelRect viewport{0, 0, 0, 0};
  bool hasStencil = false;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

RenderTarget currentTarget() {
  RenderTarget target;
  target.renderer = quarixContext().renderer;
  if (auto* cache = dynamic_cast<NullRenderer*>(target.renderer)) {
    target.viewport = {cache->viewportX0, cache->viewportY0, cache->viewportX1, cache->viewportY1};
    target.hasStencil = cache->stencilAvailable;
  }
  if (const WindowRecord* window = processWindowRecord()) {
    if (window->scale.x > 0.0f) target.scaleX = window->scale.x;
    if (window->scale.y > 0.0f) target.scaleY = window->scale.y;
  }
  return target;
}

// The ortho projection over the viewport in logical units, y down, depth 0..1.
Mat4 projection2d(const RenderTarget& target) {
  Mat4 projection{};
  mat4::setOrtho(projection, static_cast<float>(target.viewport.x0) / target.scaleX,
                 static_cast<float>(target.viewport.x1) / target.scaleX,
                 static_cast<float>(target.viewport.y1) / target.scaleY,
                 static_cast<float>(target.viewport.y0) / target.scaleY, 0.0f, 1000.0f);
  return projection;
}

void drawComponents(Renderer& renderer, VisobjRecord& object) {
  if (object.renderCallback == nullptr || object.renderCallback(&object) != 0) return;
  if (object.meshComponents == nullptr) return;
  const uint32_t tint = renderer.toNativeColor(object.calculatedTint);
  for (int32_t i = 0; i < object.meshComponentCount; ++i) {
    MeshComponent* component = object.meshComponents[i];
    if (component == nullptr) continue;
    renderer.drawMesh(object.projectionMatrix, object.viewMatrix, object.worldMatrix, tint, object.blendmode,
                      component);
  }
}

}  // namespace

void Layer::renderTree(const ScriptObject* root, bool draw, bool rootAtOrigin) {
  if (root != nullptr && !tree_.contains(root)) return;
  const RenderTarget target = currentTarget();
  const Mat4 projection = projection2d(target);
  const ObjectTree::Node* rootNode = root != nullptr ? tree_.nodeOf(root) : nullptr;
  const bool placeAtOrigin = root != nullptr && rootAtOrigin;

  // The nearest 2-D ancestor; a walk placed at the origin stops at its root.
  const auto parent2d = [&](const ScriptObject* object) -> Visobj2dRecord* {
    const ObjectTree::Node* node = tree_.nodeOf(object);
    if (node == nullptr || (placeAtOrigin && node == rootNode)) return nullptr;
    for (const ObjectTree::Node* up = node->parent; up != nullptr; up = up->parent) {
      if (up->object != nullptr && isVisobj2d(up->object->type)) return asVisobj2d(up->object);
      if (placeAtOrigin && up == rootNode) return nullptr;
    }
    return nullptr;
  };

  tree_.walk(root, [&](const ScriptObject* object) {
    if (object == nullptr) return ObjectTree::Visit::Continue;
    if (!isVisobj2d(object->type)) {
      return isVisobj3d(object->type) ? ObjectTree::Visit::SkipChildren : ObjectTree::Visit::Continue;
    }
    Visobj2dRecord& w = *asVisobj2d(object);
    VisobjRecord& base = w.base;
    Visobj2dRecord* a = parent2d(object);
    if (a != nullptr && (!a->base.calculatedVisibility || a->base.culled)) return ObjectTree::Visit::SkipChildren;

    auto* clip = static_cast<const ScriptObject*>(w.clipObject);
    if (draw && clip != nullptr && target.hasStencil && target.renderer != nullptr && isVisobj2d(clip->type) &&
        std::find(clipStack_.begin(), clipStack_.end(), clip) == clipStack_.end()) {
      // A clip already on the stack (an object clipping itself, or clips
      // clipping each other) is not drawn again: that would never end.
      Renderer& renderer = *target.renderer;
      renderer.flush();
      renderer.setStencilMode(kStencilWrite);
      clipStack_.push_back(clip);
      for (const ScriptObject* mask : clipStack_) {
        VisobjRecord& maskBase = asVisobj2d(mask)->base;
        const bool wasVisible = maskBase.visible;
        maskBase.visible = true;
        renderTree(mask, draw, false);
        maskBase.visible = wasVisible;
      }
      renderer.flush();
      renderer.setStencilMode(kStencilTest);
      w.clipObject = nullptr;
      renderTree(object, draw, rootAtOrigin && object == root);
      w.clipObject = const_cast<ScriptObject*>(clip);
      clipStack_.pop_back();
      renderer.setStencilMode(kStencilOff);
      return ObjectTree::Visit::SkipChildren;
    }

    Mat4 local{};
    if (placeAtOrigin && a == nullptr) {
      mat4::setIdentity(local);
    } else {
      local = localTransform2d(w);
    }
    base.projectionMatrix = projection;
    mat4::setIdentity(base.viewMatrix);
    if (a != nullptr) {
      mat4::product(a->base.worldMatrix, local, base.worldMatrix);
      base.calculatedTint = multiplyTint(a->base.calculatedTint, base.tint);
      base.calculatedVisibility = a->base.calculatedVisibility && base.visible;
      base.calculatedEffect = base.effect != nullptr ? base.effect : a->base.calculatedEffect;
    } else {
      base.worldMatrix = local;
      base.calculatedTint = base.tint;
      base.calculatedVisibility = base.visible;
      base.calculatedEffect = base.effect;
    }
    if (!base.calculatedVisibility) return ObjectTree::Visit::SkipChildren;

    computeBounds2d(w);
    if (a != nullptr && boundsFinite(w)) widenBounds(*a, w);
    base.culled = culledByViewport(w, target.scaleX, target.scaleY, target.viewport);
    if (base.culled) return ObjectTree::Visit::SkipChildren;

    // Child windows of the platform are placed, not drawn.
    if (isNativeWindow(object->type)) return ObjectTree::Visit::Continue;
    if (draw && target.renderer != nullptr) drawComponents(*target.renderer, base);
    return ObjectTree::Visit::Continue;
  });
}

}  // namespace quarix
