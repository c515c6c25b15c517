// The render walk of a layer's 2-D objects: matrices, inherited tint and
// visibility, bounds, culling, stencil clipping and drawing.
#include <algorithm>
#include <cmath>

#include "host/depth_use_scope.h"
#include "host/quarix_layer.h"
#include "objects/values/matrix_ops.h"
#include "host/render_target.h"
#include "scene/scene_math.h"
#include "scene/visobj_records.h"
#include "scene3d/records/mesh_component.h"
#include "scene/native_window_host.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

constexpr int32_t kStencilOff = 0;
constexpr int32_t kStencilWrite = 1;
constexpr int32_t kStencilTest = 2;

Visobj2dRecord* asVisobj2d(const ScriptObject* object) {
  return reinterpret_cast<Visobj2dRecord*>(const_cast<ScriptObject*>(object));
}

// The bytes of a 2-D record the walk reads (a picture's record is 464).
constexpr size_t kPrefetchedRecordBytes = 512;

void prefetchBytes(const void* at, size_t bytes) {
  const char* from = static_cast<const char*>(at);
  for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(from + offset);
}

// The ortho projection over the viewport in logical units, y down, depth 0..1.
Mat4 projection2d(const ScreenFrame& frame) {
  Mat4 projection{};
  mat4::setOrtho(projection, static_cast<float>(frame.viewport.x0) / frame.scaleX,
                 static_cast<float>(frame.viewport.x1) / frame.scaleX,
                 static_cast<float>(frame.viewport.y1) / frame.scaleY,
                 static_cast<float>(frame.viewport.y0) / frame.scaleY, 0.0f, 1000.0f);
  return projection;
}

// Native windows sit in pixels like the culling rectangle, so their
// logical bounds are scaled the same way.
void placeNativeWindow(NativeWindowHost& host, const Visobj2dRecord& w, const ScreenFrame& frame) {
  const auto pixels = [](float value, float scale) {
    return static_cast<int32_t>(std::trunc(std::trunc(value) * scale));
  };
  const int32_t x0 = pixels(w.minX, frame.scaleX), y0 = pixels(w.minY, frame.scaleY);
  const int32_t x1 = pixels(w.maxX, frame.scaleX), y1 = pixels(w.maxY, frame.scaleY);
  const auto* object = reinterpret_cast<const ScriptObject*>(&w);
  host.setRect(object, x0, y0, x1 - x0, y1 - y0);
  host.setVisible(object, true);
}

// The class tests the walk makes of every object, answered once for a run
// of objects of one class: each test is a search of the class's answers.
struct ClassKinds {
  bool known = false;
  TypeCode type = 0;
  bool visobj2d = false;
  bool visobj3d = false;
  bool nativeWindow = false;
  bool camera = false;
};

}  // namespace

void Layer::renderTree(const ScriptObject* root, bool draw, bool rootAtOrigin) {
  if (root != nullptr && !tree_.contains(root)) return;
  // Only the outermost walk of the whole tree keeps the native windows: the
  // walks nested in it (clipping) and those of one subtree (render to
  // texture) reach only part of the tree and would hide every window outside
  // that part.
  const bool outermost = renderDepth_ == 0 && root == nullptr;
  ++renderDepth_;
  if (outermost) {
    keepingNativeWindows_ = true;
    previousNativeWindows_.clear();
    previousNativeWindows_.swap(nativeWindows_);
  }
  walk2d(root, draw, rootAtOrigin);
  --renderDepth_;
  if (!outermost) return;
  keepingNativeWindows_ = false;
  NativeWindowHost* host = services().find<NativeWindowHost>();
  if (host == nullptr) return;
  for (const ScriptObject* gone : previousNativeWindows_) host->setVisible(gone, false);
  const ScreenFrame frame = currentRenderTarget().frame;
  for (const ScriptObject* window : nativeWindows_) placeNativeWindow(*host, *asVisobj2d(window), frame);
}

void Layer::renderTreeIntoTexture(const ScriptObject* root) {
  if (root != nullptr && !tree_.contains(root)) return;
  ++renderDepth_;
  walk2d(root, true, true);
  --renderDepth_;
}

void Layer::walk2d(const ScriptObject* root, bool draw, bool rootAtOrigin) {
  const RenderTarget target = currentRenderTarget();
  const DepthUseScope flat(draw ? target.renderer : nullptr, false);
  const Mat4 projection = projection2d(target.frame);
  const ObjectTree::Node* rootNode = root != nullptr ? tree_.nodeOf(root) : nullptr;
  const bool placeAtOrigin = root != nullptr && rootAtOrigin;

  // The nearest 2-D ancestor; a walk placed at the origin stops at its root.
  const auto parent2d = [&](const ObjectTree::Node& node) -> Visobj2dRecord* {
    if (placeAtOrigin && &node == rootNode) return nullptr;
    for (const ObjectTree::Node* up = node.parent; up != nullptr; up = up->parent) {
      if (up->object != nullptr && isVisobj2d(up->object->type)) return asVisobj2d(up->object);
      if (placeAtOrigin && up == rootNode) return nullptr;
    }
    return nullptr;
  };

  ClassKinds kinds;
  const auto kindsOf = [&](TypeCode type) -> const ClassKinds& {
    if (kinds.known && kinds.type == type) return kinds;
    kinds = {true, type, isVisobj2d(type), isVisobj3d(type), isNativeWindow(type), isVisobjCamera(type)};
    return kinds;
  };

  // Records are spread over the heap, and a walk over thousands of them
  // would wait on memory at each. While one object is drawn, the record two
  // nodes on and the next object's first component (its record asked for a
  // turn ago) are asked for. Prefetches are only hints, and the one read
  // they need is the next record's component list: nothing drawn changes.
  const auto prefetchAhead = [&](const ObjectTree::Node& node) {
    const ObjectTree::Node* next = node.next;
    if (next == nullptr || next->object == nullptr) return;
    if (kindsOf(next->object->type).visobj2d) {
      const VisobjRecord& record = asVisobj2d(next->object)->base;
      if (record.meshComponentCount > 0 && record.meshComponents != nullptr && record.meshComponents[0] != nullptr)
        prefetchBytes(record.meshComponents[0], sizeof(MeshComponent));
    }
    const ObjectTree::Node* later = next->next;
    if (later == nullptr) return;
    __builtin_prefetch(later->next);
    if (later->object != nullptr) prefetchBytes(later->object, kPrefetchedRecordBytes);
  };

  tree_.walkNodes(root, [&](const ObjectTree::Node& node) {
    const ScriptObject* object = node.object;
    const ClassKinds kind = kindsOf(object->type);
    if (!kind.visobj2d) return kind.visobj3d ? ObjectTree::Visit::SkipChildren : ObjectTree::Visit::Continue;
    Visobj2dRecord& w = *asVisobj2d(object);
    VisobjRecord& base = w.base;
    prefetchAhead(node);
    Visobj2dRecord* a = parent2d(node);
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

    base.projectionMatrix = projection;
    mat4::setIdentity(base.viewMatrix);
    if (a != nullptr) {
      Mat4 local = localTransform2d(w);
      mat4::product(a->base.worldMatrix, local, base.worldMatrix);
      base.calculatedTint = multiplyTint(a->base.calculatedTint, base.tint);
      base.calculatedVisibility = a->base.calculatedVisibility && base.visible;
      base.calculatedEffect = base.effect != nullptr ? base.effect : a->base.calculatedEffect;
    } else {
      if (placeAtOrigin) {
        mat4::setIdentity(base.worldMatrix);
      } else {
        base.worldMatrix = localTransform2d(w);
      }
      base.calculatedTint = base.tint;
      base.calculatedVisibility = base.visible;
      base.calculatedEffect = base.effect;
    }
    if (!base.calculatedVisibility) return ObjectTree::Visit::SkipChildren;

    computeBounds2dInWorld(w);
    if (a != nullptr && boundsFinite(w)) widenBounds(*a, w);
    base.culled = culledByViewport(w, target.frame.scaleX, target.frame.scaleY, target.frame.viewport);
    if (base.culled) return ObjectTree::Visit::SkipChildren;

    // Child windows of the platform are placed after the walk, not drawn.
    if (kind.nativeWindow) {
      if (!keepingNativeWindows_) return ObjectTree::Visit::Continue;
      if (std::find(nativeWindows_.begin(), nativeWindows_.end(), object) == nativeWindows_.end()) {
        nativeWindows_.push_back(object);
      }
      std::erase(previousNativeWindows_, object);
    } else if (draw && target.renderer != nullptr) {
      drawObject(*target.renderer, base, base.projectionMatrix, base.viewMatrix, base.worldMatrix);
    }
    if (kind.camera) renderCamera(reinterpret_cast<VisobjCameraRecord*>(&w), draw);
    return ObjectTree::Visit::Continue;
  });
}

}  // namespace quarix
