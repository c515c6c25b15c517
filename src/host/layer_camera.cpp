// The 3-D scene behind a camera object: its update and draw passes, lights
// and depth clear, and the hit test of that scene by a ray through the
// pointer.
#include <map>

#include "host/depth_use_scope.h"
#include "host/quarix_layer.h"
#include "host/render_target.h"
#include "objects/values/matrix_ops.h"
#include "renderers/null/null_renderer.h"
#include "scene/camera_math.h"
#include "scene/light_record.h"
#include "scene/scene_math.h"
#include "scene/visobj_records.h"
#include "scene3d/records/light.h"

namespace quarix {

namespace {

constexpr int32_t kAllChannels = 15;
// The ambient colour a renderer starts with (NullRenderer's).
constexpr uint32_t kSceneAmbient = 0x000000FF;

// The cast checks nothing, so callers test the object's type first. It also drops const, as the
// camera's pass writes its results into the records.
template <typename Record>
Record* as(const ScriptObject* object) {
  return reinterpret_cast<Record*>(const_cast<ScriptObject*>(object));
}

// The renderer's light for a LIGHT object of the scene: its placement from
// the walk, its members as the script left them.
Light lightOf(const LightRecord& record) {
  Light light{};
  light.members = record.members;
  light.placement.position = record.base.position;
  light.placement.view = record.base.base.viewMatrix;
  light.placement.world = record.base.base.worldMatrix;
  return light;
}

// Used when a scene adds no light of its own. The position and the shadow setting are written
// after the initialiser, so they hold whatever it set.
Light defaultLight() {
  Light light{};
  initLightDirectional(light);
  light.placement.position = {0.0f, 0.0f, 1.0f};
  light.members.castShadows = false;
  return light;
}

// Tint multiplies down the tree, visibility needs both sides, and an object's own effect wins over
// the inherited one. The values of `a` must already be calculated: with `a` hidden, a visible `w`
// comes out hidden, and so does whatever inherits from `w` later in the walk.
void inherit(VisobjRecord& w, const VisobjRecord* a, void* effectWithoutParent) {
  if (a != nullptr) {
    w.calculatedTint = multiplyTint(a->calculatedTint, w.tint);
    w.calculatedVisibility = a->calculatedVisibility && w.visible;
    w.calculatedEffect = w.effect != nullptr ? w.effect : a->calculatedEffect;
    return;
  }
  w.calculatedTint = w.tint;
  w.calculatedVisibility = w.visible;
  w.calculatedEffect = w.effect != nullptr ? w.effect : effectWithoutParent;
}

}  // namespace

// Works in two walks over the scene. The first calculates matrices, tint, visibility and bounds in
// the records and hands over the lights; the second draws from those records. With `draw` false
// the first walk, the lights and the depth clear still happen. A camera that is itself a 3-D
// object is the root of its own scene, any other camera shows its `world`; a root that is null or
// outside the tree ends the call before any state changes.
void Layer::renderCamera(VisobjCameraRecord* camera, bool draw) {
  if (camera == nullptr) return;
  const auto* cameraObject = reinterpret_cast<const ScriptObject*>(camera);
  const bool isCameraAnd3d = isVisobjCameraAnd3d(cameraObject->type);
  const auto* sceneRoot = isCameraAnd3d ? cameraObject : static_cast<const ScriptObject*>(camera->world);
  if (sceneRoot == nullptr || !tree_.contains(sceneRoot)) return;
  const RenderTarget target = currentRenderTarget();
  CameraMatrices matrices = cameraMatrices(*camera, target.frame);
  Mat4 cameraWorld{};
  mat4::setIdentity(cameraWorld);
  if (isCameraAnd3d) cameraWorld = cameraAnd3dWorld(*reinterpret_cast<VisobjCameraAnd3dRecord*>(camera));

  // The 2-D objects after this scene must be drawn with the mask they had.
  Renderer* renderer = target.renderer;
  int32_t maskBefore = kAllChannels;
  // The mask can be read back only from a NullRenderer that holds one: a cached 7 is restored as
  // 7, while -1 or another kind of renderer falls back to 15.
  if (auto* cache = dynamic_cast<NullRenderer*>(renderer); cache != nullptr && cache->colorMask >= 0) {
    maskBefore = cache->colorMask;
  }
  const DepthUseScope scene(renderer, true);
  if (renderer != nullptr) {
    renderer->setColorMask(camera->colorMask);
    renderer->clearLights();
    // Each scene starts from the renderer's own ambient colour: an ambient
    // light of one camera's scene must not light the next.
    renderer->setAmbientColor(kSceneAmbient);
  }

  const ObjectTree::Node* rootNode = tree_.nodeOf(sceneRoot);
  // Climbs from the parent and passes over nodes that are not 3-D, so the result may be several
  // levels up; null when there is none.
  const auto nearest3d = [&](const ScriptObject* object) -> Visobj3dRecord* {
    const ObjectTree::Node* node = tree_.nodeOf(object);
    if (node == nullptr) return nullptr;
    for (const ObjectTree::Node* up = node->parent; up != nullptr; up = up->parent) {
      if (up->object != nullptr && isVisobj3d(up->object->type)) return as<Visobj3dRecord>(up->object);
    }
    return nullptr;
  };

  int lights = 0;
  tree_.walk(sceneRoot, [&](const ScriptObject* object) {
    if (object == nullptr) return ObjectTree::Visit::Continue;
    if (isVisobj2d(object->type)) {
      Visobj2dRecord& w = *as<Visobj2dRecord>(object);
      Visobj3dRecord* a = nearest3d(object);
      Mat4 local = localTransform2d(w);
      // Kept in the record because the draw walk below and hitTestCamera read the matrices from
      // there.
      w.base.projectionMatrix = matrices.projection;
      w.base.viewMatrix = matrices.view;
      if (a != nullptr) {
        // The ancestor's world matrix must be final by now, which holds because a parent is
        // visited before its children. With pure translations, an ancestor at x 5 and a local x of
        // 2 put the object at x 7.
        mat4::product(a->base.worldMatrix, local, w.base.worldMatrix);
      } else {
        w.base.worldMatrix = local;
      }
      inherit(w.base, a != nullptr ? &a->base : nullptr, nullptr);
      if (w.base.calculatedVisibility) computeBounds2d(w);
    } else if (isVisobj3d(object->type)) {
      Visobj3dRecord& w = *as<Visobj3dRecord>(object);
      // The scene root starts a space of its own; without this test it would take on the
      // transform, tint and visibility of a 3-D object above the scene.
      Visobj3dRecord* a = tree_.nodeOf(object) == rootNode ? nullptr : nearest3d(object);
      Mat4 local = localTransform3d(w);
      w.base.projectionMatrix = matrices.projection;
      w.base.viewMatrix = matrices.view;
      if (a != nullptr) {
        mat4::product(a->base.worldMatrix, local, w.base.worldMatrix);
      } else {
        w.base.worldMatrix = local;
      }
      // A 3-D object with neither an ancestor nor an effect of its own takes the camera's effect,
      // whereas a 2-D one above gets none.
      inherit(w.base, a != nullptr ? &a->base : nullptr, camera->base.base.calculatedEffect);
      if (w.base.calculatedVisibility) {
        computeBounds3d(w);
        // Hidden objects do not widen their ancestor. A visible object implies a visible ancestor,
        // so the bounds widened here were computed earlier in this walk.
        if (a != nullptr) widenBounds3d(*a, w);
        if (isLight(object->type) && renderer != nullptr) {
          const Light light = lightOf(*as<LightRecord>(object));
          renderer->addLight(&light);
          // Only visible lights count, so a scene whose lights are all hidden still gets the
          // default light.
          ++lights;
        }
      }
    }
    return ObjectTree::Visit::Continue;
  });

  if (renderer != nullptr) {
    // One default light, not several: the same light handed over again only
    // multiplies its intensity.
    if (lights == 0) {
      const Light light = defaultLight();
      renderer->addLight(&light);
    }
    // Depth values left from an earlier scene would otherwise hide parts of this one.
    renderer->clearZBuffer();
  }

  if (draw && renderer != nullptr) {
    if (isCameraAnd3d) drawObject(*renderer, camera->base.base, matrices.projection, matrices.view, cameraWorld);
    tree_.walk(sceneRoot, [&](const ScriptObject* object) {
      if (object == nullptr || !(isVisobj2d(object->type) || isVisobj3d(object->type))) {
        return ObjectTree::Visit::Continue;
      }
      auto& w = *as<VisobjRecord>(object);
      if (w.calculatedVisibility) drawObject(*renderer, w, w.projectionMatrix, w.viewMatrix, w.worldMatrix);
      return ObjectTree::Visit::Continue;
    });
  }
  if (renderer != nullptr) renderer->setColorMask(maskBefore);
}

// Reads the visibility and matrices that renderCamera left in the records, so it answers for the
// camera's last pass. The hits come back farthest first, with the nearest at the end.
std::vector<void*> Layer::hitTestCamera(VisobjCameraRecord* camera, float x, float y) {
  std::vector<void*> hits;
  if (camera == nullptr) return hits;
  const auto* cameraObject = reinterpret_cast<const ScriptObject*>(camera);
  const auto* sceneRoot =
      isVisobjCameraAnd3d(cameraObject->type) ? cameraObject : static_cast<const ScriptObject*>(camera->world);
  if (sceneRoot == nullptr || !tree_.contains(sceneRoot)) return hits;
  const ScreenFrame frame = currentRenderTarget().frame;
  const Vec2 point{x, y};
  // Equal distances are kept, each once, in walk order.
  std::multimap<float, void*> byDistance;
  tree_.walk(sceneRoot, [&](const ScriptObject* object) {
    if (object == nullptr || !(isVisobj2d(object->type) || isVisobj3d(object->type))) {
      return ObjectTree::Visit::Continue;
    }
    auto& g = *as<VisobjRecord>(object);
    // What the camera's pass left invisible is not on the screen to be hit.
    if (!g.calculatedVisibility) return ObjectTree::Visit::SkipChildren;
    // An object that takes no part in hit detection, or whose collision models cannot be built, is
    // passed over alone; its children are still tested.
    if (g.hitDetectionMode == 0 || visobjBuildCollisionModels(&g, true) != 0) return ObjectTree::Visit::Continue;
    Mat4 viewWorld{};
    mat4::product(g.viewMatrix, g.worldMatrix, viewWorld);
    float distance = 0.0f;
    if (visobjRayHit(&g, point, g.projectionMatrix, viewWorld, frame, &distance)) {
      byDistance.emplace(distance, &g);
    }
    return ObjectTree::Visit::Continue;
  });
  // The map ascends by distance, so it is read backwards. For A at 2, B at 5 and C at 2, met in
  // that order, the result is B, C, A: among equals the first one met ends up last.
  for (auto it = byDistance.rbegin(); it != byDistance.rend(); ++it) hits.push_back(it->second);
  return hits;
}

}  // namespace quarix
