// What the drawable classes do to their own records.
#include "scene/visobj_natives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "objects/values/matrix_ops.h"
#include "scene3d/mesh_components.h"
#include "scene3d/model.h"
#include "support/log.h"

namespace quarix {

namespace {

// Sets the starting state of drawable records and manages the mesh components each one draws. An
// initialiser of a derived record first runs its base's on the embedded record and then fills in
// its own fields. An object's component array holds either components created for it or pointers
// to a model's, and ownsMeshComponents tells the two apart whenever the array is reused or
// released. The remaining functions are small reactions to member changes and point conversions
// that use the view and world matrices stored in the record.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int32_t kBlendNormal = 1;
constexpr int32_t kHitBoundsAndRectangle = 2;
constexpr int32_t kAllColorChannels = 15;

bool isZero(const Vec2& v) { return v.x == 0.0f && v.y == 0.0f; }
bool isZero(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

void initVisobj(VisobjRecord* object) {
  if (object == nullptr) return;
  object->visible = true;
  object->culled = false;
  object->tint = kOpaqueWhite;
  object->blendmode = kBlendNormal;
  mat4::setIdentity(object->projectionMatrix);
  mat4::setIdentity(object->viewMatrix);
  mat4::setIdentity(object->worldMatrix);
  // The component fields are overwritten without releasing what they held, so this must run on a
  // fresh record; on one that already has components the array would leak.
  object->meshComponentCount = 0;
  object->meshComponents = nullptr;
  object->ownsMeshComponents = false;
  object->renderCallback = nullptr;
  object->hitCallback = nullptr;
  object->setVisibleCallback = nullptr;
  object->material = nullptr;
  object->effect = nullptr;
  // The calculated values start out equal to the object's own visible, tint and effect set above.
  object->calculatedVisibility = true;
  object->calculatedTint = kOpaqueWhite;
  object->calculatedEffect = nullptr;
  object->dirty = false;
  object->hitDetectionMode = kHitBoundsAndRectangle;
  object->materials = nullptr;
}

void initVisobj2d(Visobj2dRecord* object) {
  if (object == nullptr) return;
  initVisobj(&object->base);
  object->size = {0.0f, 0.0f};
  object->native = {0.0f, 0.0f};
  object->position = {0.0f, 0.0f};
  object->scale = {1.0f, 1.0f};
  object->origin = {0.0f, 0.0f};
  object->skew = {0.0f, 0.0f};
  object->angle = 0.0f;
  object->margin = 0.0f;
  object->flags = 0;
  // Empty until a render walk lays the object out: an object never drawn is
  // never hit and never widens its parent.
  object->minX = object->minY = std::numeric_limits<float>::infinity();
  // With min above max, no x satisfies minX <= x <= maxX. Merging is harmless too: min(5, +inf)
  // and max(5, -inf) both give 5, so the other box keeps its bounds.
  object->maxX = object->maxY = -std::numeric_limits<float>::infinity();
  object->colorMask = 0;
  object->queryInert = false;
  object->clipObject = nullptr;
}

void initVisobj3d(Visobj3dRecord* object) {
  if (object == nullptr) return;
  initVisobj(&object->base);
  object->size = object->native = object->position = {0.0f, 0.0f, 0.0f};
  object->scale = {1.0f, 1.0f, 1.0f};
  object->origin = object->rotation = object->velocity = {0.0f, 0.0f, 0.0f};
  // The identity rotation, unlike the all-zero quaternion that a camera starts with.
  object->orientation = {0.0f, 0.0f, 0.0f, 1.0f};
  object->flags = 0;
  object->minX = object->maxX = object->minY = object->maxY = object->minZ = object->maxZ = 0.0f;
}

void initVisobjCamera(VisobjCameraRecord* camera) {
  if (camera == nullptr) return;
  initVisobj2d(&camera->base);
  // The default view stands 20 units along +z, looks at the origin and has +y up.
  camera->eye = {0.0f, 0.0f, 20.0f};
  camera->up = {0.0f, 1.0f, 0.0f};
  camera->lookAt = {0.0f, 0.0f, 0.0f};
  // Left all zero until eye, up or look_at is assigned.
  camera->orientation = {0.0f, 0.0f, 0.0f, 0.0f};
  camera->frustumNear = 0.1f;
  camera->frustumFar = 10000.0f;
  camera->fov = 30.0f;
  camera->world = nullptr;
  // All four channel bits: 1 + 2 + 4 + 8 = 15. This is a different field from the embedded 2-D
  // record's colorMask, which stays 0.
  camera->colorMask = kAllColorChannels;
  camera->isIsometric = false;
}

void initVisobjCameraAnd3d(VisobjCameraAnd3dRecord* camera) {
  if (camera == nullptr) return;
  initVisobjCamera(&camera->base);
  // These hide fields of the same names in the embedded records. After this, camera->orientation
  // is the identity while camera->base.orientation is still all zero, so code must pick the level
  // it means.
  camera->native = camera->rotate = {0.0f, 0.0f, 0.0f};
  camera->scale = {1.0f, 1.0f, 1.0f};
  camera->orientation = {0.0f, 0.0f, 0.0f, 1.0f};
}

void initGroup(GroupRecord* group) {
  if (group == nullptr) return;
  initVisobj2d(&group->base);
  group->isPrivate = false;
  group->isFlattened = false;
}

// Only the mesh components are given up; material, effect and the other pointers in the record are
// left as they are.
void destroyVisobj(VisobjRecord* object) { visobjReleaseMeshComponents(object); }

// Leaves the object with no components and a null array, so a second call finds nothing to free.
// The ownership flag must be read before it is reset, as it decides whether the components
// themselves are destroyed.
void visobjReleaseMeshComponents(VisobjRecord* object) {
  if (object == nullptr) return;
  if (object->meshComponents != nullptr) {
    if (object->ownsMeshComponents) {
      for (int32_t i = 0; i < object->meshComponentCount; ++i) destroyMeshComponent(object->meshComponents[i]);
    }
    // The array is the object's own even when the components are a model's.
    std::free(object->meshComponents);
  }
  object->meshComponentCount = 0;
  object->meshComponents = nullptr;
  object->ownsMeshComponents = false;
}

namespace {

// Whether the object's components are its own and have exactly these shapes.
// Inlined into the single-component case, which every picture takes at
// every draw.
[[gnu::always_inline]] inline bool ownComponentsFit(const VisobjRecord& object, int32_t primitiveType,
                                                    std::span<const MeshComponentShape> shapes) {
  // Indexes the array unchecked, so it may be called only after the test below has established
  // that the array exists and has as many entries as shapes.
  const auto fits = [&](size_t i) {
    const MeshComponent* kept = object.meshComponents[i];
    return kept != nullptr && kept->primitiveType == primitiveType && kept->vertexCount == shapes[i].vertexCount &&
           kept->indexCount == shapes[i].indexCount;
  };
  // Ownership is part of the test because a model's components can have the same shapes by chance,
  // and those must not be handed out as the object's own.
  if (!object.ownsMeshComponents || object.meshComponents == nullptr ||
      static_cast<size_t>(object.meshComponentCount) != shapes.size()) {
    return false;
  }
  // Counts must be equal, not merely large enough: a component of 4 vertices and 6 indices fits
  // {4, 6} but not {4, 3}.
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (!fits(i)) return false;
  }
  return true;
}

}  // namespace

// Builds the new set in a local array and stores it in the record only when each component exists.
// The old set is released beforehand, so a failure leaves the record in the empty state set by
// visobjReleaseMeshComponents.
bool visobjOwnComponents(VisobjRecord* object, int32_t primitiveType, std::span<const MeshComponentShape> shapes) {
  if (object == nullptr) return false;
  if (ownComponentsFit(*object, primitiveType, shapes)) return true;
  visobjReleaseMeshComponents(object);
  // Asking for no components succeeds with a null array, so a true result does not promise that
  // meshComponents can be indexed.
  if (shapes.empty()) return true;
  auto** array = static_cast<MeshComponent**>(std::calloc(shapes.size(), sizeof(MeshComponent*)));
  if (array == nullptr) return false;
  for (size_t i = 0; i < shapes.size(); ++i) {
    array[i] = createMeshComponent(primitiveType, shapes[i].vertexCount, shapes[i].indexCount);
    if (array[i] != nullptr) continue;
    // Undoes the partial set: if the third component fails, i is 2 and components 0 and 1 are
    // destroyed.
    for (size_t made = 0; made < i; ++made) destroyMeshComponent(array[made]);
    std::free(array);
    return false;
  }
  object->meshComponents = array;
  object->meshComponentCount = static_cast<int32_t>(shapes.size());
  object->ownsMeshComponents = true;
  return true;
}

MeshComponent* visobjOwnSingleComponent(VisobjRecord* object, int32_t primitiveType, int32_t vertexCount,
                                        int32_t indexCount) {
  const MeshComponentShape shape{vertexCount, indexCount};
  // The fit test is made here first so that an unchanged shape returns without the general call. A
  // null object falls through to visobjOwnComponents, which refuses it, so the last line never
  // sees null.
  if (object != nullptr && ownComponentsFit(*object, primitiveType, {&shape, 1})) return object->meshComponents[0];
  if (!visobjOwnComponents(object, primitiveType, {&shape, 1})) return nullptr;
  return object->meshComponents[0];
}

void visobjUseModelComponents(VisobjRecord* object, const Model* model) {
  if (object == nullptr) return;
  // A null model counts as one without components. The array is kept only when it already holds
  // borrowed pointers and the count matches: going from one 3-component model to another
  // overwrites 3 pointers in place, while going to a 5-component model releases and allocates
  // again.
  const size_t count = model != nullptr ? model->components.size() : 0;
  // Components the object owned go first: the object must neither keep them
  // nor, later, destroy the model's.
  if (object->ownsMeshComponents || object->meshComponents == nullptr ||
      static_cast<size_t>(object->meshComponentCount) != count) {
    visobjReleaseMeshComponents(object);
    if (count == 0) return;
    object->meshComponents = static_cast<MeshComponent**>(std::calloc(count, sizeof(MeshComponent*)));
    if (object->meshComponents == nullptr) {
      // The release above has already set the count to 0 and ownership to false, so the object is
      // left consistent with nothing to draw.
      logPrintf(kLogError, "visobjUseModelComponents: out of memory for %zu components", count);
      return;
    }
  }
  std::copy(model->components.begin(), model->components.end(), object->meshComponents);
  object->meshComponentCount = static_cast<int32_t>(count);
  object->ownsMeshComponents = false;
}

void visobj2dDefaultSize(Visobj2dRecord* object) {
  // Applies only when both parts are exactly zero; a size of {0, 5} counts as set and is kept.
  if (object != nullptr && isZero(object->size)) object->size = object->native;
}

void visobj3dDefaultSize(Visobj3dRecord* object) {
  if (object != nullptr && isZero(object->size)) object->size = object->native;
}

void visobjOnSetVisible(VisobjRecord* object) {
  if (object != nullptr && object->setVisibleCallback != nullptr) object->setVisibleCallback(object);
}

void visobjOnSetDirty(VisobjRecord* object) {
  if (object != nullptr) object->dirty = true;
}

// Derives the orientation from the look-at matrix of the current eye, lookAt and up, so it has to
// run after the changed member is stored.
void cameraOnSetLook(VisobjCameraRecord* camera) {
  if (camera == nullptr) return;
  Mat4 view{};
  mat4::setLookAt(view, camera->eye, camera->lookAt, camera->up);
  camera->orientation = quat::fromMatrix(view);
}

// Undoes view and world together by inverting their product, and rewrites the point in place. The
// affine inverse is enough because the projection matrix takes no part. False means only a null
// argument.
bool visobj2dSystemToLocal(Visobj2dRecord* object, Vec3* point) {
  if (object == nullptr || point == nullptr) return false;
  Mat4 modelView{};
  mat4::product(object->base.viewMatrix, object->base.worldMatrix, modelView);
  Mat4 inverse{};
  mat4::inverseAffine(modelView, inverse);
  mat4::transformPoint(inverse, *point);
  return true;
}

// The forward counterpart of visobj2dSystemToLocal, built from the same product so that the two
// undo each other for an invertible matrix.
bool visobj2dLocalToSystem(Visobj2dRecord* object, Vec3* point) {
  if (object == nullptr || point == nullptr) return false;
  Mat4 modelView{};
  mat4::product(object->base.viewMatrix, object->base.worldMatrix, modelView);
  mat4::transformPoint(modelView, *point);
  return true;
}

}  // namespace quarix
