// model_static_2d and model_static_3d show a model file's components as
// they are; model_3d poses a copy of the model at every new time, with the
// file's own skeleton motion or an animation, blending from one motion to
// the next over blend_duration.
#include <cmath>

#include "scene/animation_natives.h"
#include "scene/model_object_records.h"
#include "scene/visobj_natives.h"
#include "scene3d/model.h"
#include "scene3d/model_cache.h"
#include "scene3d/motion.h"
#include "scene3d/motion_cache.h"
#include "script/type_code.h"
#include "support/log.h"

namespace quarix {

namespace {

// The flags every draw gives the shown components.
void setDrawFlags(VisobjRecord& object, bool smoothed, bool culling) {
  for (int32_t i = 0; i < object.meshComponentCount; ++i) {
    Material& material = object.meshComponents[i]->material;
    material.gouraudShading = smoothed;
    material.lighting = material.zbuffer = material.zwriteEnable = material.normalizeNormals = true;
    material.backfaceCulling = culling;
  }
}

// The file's model, loaded now; null for an empty name or a file that
// gives none (the cache has logged why).
Model* loadNamed(const ScriptString* filename) {
  if (isEmptyString(filename)) return nullptr;
  return loadModelNow(toWideOrEmpty(filename));
}

// A copy that calc_normals made of the previous file's model.
void dropOwnModel(Model*& own) {
  delete own;
  own = nullptr;
}

int32_t refreshStatic2d(VisobjRecord* object) {
  if (object == nullptr) return 0;
  auto& record = *reinterpret_cast<ModelStatic2dRecord*>(object);
  if (record.base.model == nullptr) return -1;
  setDrawFlags(*object, record.base.isSmoothed, record.base.backfaceCulling);
  return 0;
}

int32_t refreshStatic3d(VisobjRecord* object) {
  if (object == nullptr) return 0;
  auto& record = *reinterpret_cast<ModelStatic3dRecord*>(object);
  if (record.base.model == nullptr) return -1;
  setDrawFlags(*object, record.base.isSmoothed, record.base.backfaceCulling);
  return 0;
}

// The skeleton motion of the model's own file, loaded now and kept; null
// when the file has none.
Motion* fileMotion(const ScriptString* filename) {
  if (isEmptyString(filename)) return nullptr;
  MotionCachePointer entry = getMotion(toWideOrEmpty(filename));
  entry->setPurgeable(false);
  return entry->load() ? entry->motion() : nullptr;
}

// The motion an animation plays; a mixer's is rebuilt at the time first.
Motion* animationMotion(AnimationRecord* animation, float time) {
  if (animation == nullptr) return nullptr;
  if (animation->header.type == kClassAnimationMixer) {
    updateAnimationMixer(reinterpret_cast<AnimationMixerRecord*>(animation), time, true);
  }
  return static_cast<Motion*>(animation->motion);
}

void poseAt(Model3dRecord& m) {
  Mesh3dRecord& mesh = m.base.base;
  Motion* base = fileMotion(m.base.filename);
  Motion* motion = m.animation != nullptr ? animationMotion(m.animation, m.time) : base;
  if (motion != nullptr) {
    if (motion != m.transitionMotion) {
      m.transitionMotion = motion;
      m.transitionStartTime = m.time;
    }
    const float a = m.blendDuration > 0.0f ? std::fabs(m.transitionStartTime - m.time) / m.blendDuration : 1.0f;
    if (motion != m.lastMotion && m.lastMotion != nullptr && m.blendDuration > 0.0f && a < 1.0f) {
      // The motion comes in as a goes from 0 to 1; the last one stays
      // where it was last posed.
      motion->time = m.time;
      motion->blendWith(*m.lastMotion, a, 1.0f - a);
    } else {
      motion->evaluate(m.time, true);
      m.lastMotion = motion;
    }
    m.posedModel->pose(*mesh.model, base, motion, mesh.skin, mesh.needTangents, mesh.needBinormals);
  }
  visobjUseModelComponents(&mesh.base.base, m.posedModel);
  m.lastTime = m.time;
}

int32_t updateModel3d(VisobjRecord* object) {
  if (object == nullptr) return 0;
  auto& m = *reinterpret_cast<Model3dRecord*>(object);
  Mesh3dRecord& mesh = m.base.base;
  if (mesh.model == nullptr) return -1;
  if (mesh.model != m.lastModel) {
    Model* copy = mesh.model->clone();
    if (copy == nullptr) return -1;  // logged by clone
    visobjReleaseMeshComponents(object);
    delete m.posedModel;
    m.posedModel = copy;
    m.lastModel = mesh.model;
    m.lastTime = -1.0f;
  }
  if (m.time != m.lastTime) poseAt(m);
  setDrawFlags(*object, mesh.isSmoothed, mesh.backfaceCulling);
  return 0;
}

}  // namespace

void initModelStatic2d(ModelStatic2dRecord* object) {
  if (object == nullptr) return;
  initMesh2d(&object->base);
  object->filename = nullptr;
  object->base.base.base.base.base.renderCallback = &refreshStatic2d;
}

void initModelStatic3d(ModelStatic3dRecord* object) {
  if (object == nullptr) return;
  initMesh3d(&object->base);
  object->filename = nullptr;
  object->base.base.base.renderCallback = &refreshStatic3d;
}

void initModel3d(Model3dRecord* object) {
  if (object == nullptr) return;
  initModelStatic3d(&object->base);
  object->animation = nullptr;
  object->lastModel = object->posedModel = nullptr;
  object->time = 0.0f;
  object->lastTime = -1.0f;
  object->blendDuration = 0.0f;
  object->looping = false;
  object->lastMotion = object->transitionMotion = nullptr;
  object->transitionStartTime = 0.0f;
  object->base.base.base.base.renderCallback = &updateModel3d;
}

void loadStaticModel2d(ModelStatic2dRecord* object) {
  if (object == nullptr) return;
  Mesh2dRecord& mesh = object->base;
  VisobjRecord& visobj = mesh.base.base.base.base;
  visobjReleaseMeshComponents(&visobj);
  dropOwnModel(mesh.ownModel);
  mesh.model = loadNamed(object->filename);
  if (mesh.model != nullptr) visobjUseModelComponents(&visobj, mesh.model);
  const Vec3 size = mesh.model != nullptr ? mesh.model->size : Vec3{0.0f, 0.0f, 0.0f};
  mesh.base.native = size;
  Visobj2dRecord& flat = mesh.base.base.base;
  flat.native = {size.x, size.y};
  visobj2dDefaultSize(&flat);
}

void loadStaticModel3d(ModelStatic3dRecord* object) {
  if (object == nullptr) return;
  Mesh3dRecord& mesh = object->base;
  VisobjRecord& visobj = mesh.base.base;
  visobjReleaseMeshComponents(&visobj);
  dropOwnModel(mesh.ownModel);
  mesh.model = loadNamed(object->filename);
  mesh.base.native = mesh.model != nullptr ? mesh.model->size : Vec3{0.0f, 0.0f, 0.0f};
  if (mesh.model != nullptr) {
    visobjUseModelComponents(&visobj, mesh.model);
    // The renderer need not look at these arrays again.
    for (int32_t i = 0; i < visobj.meshComponentCount; ++i) visobj.meshComponents[i]->staticBuffers = true;
  }
  visobj3dDefaultSize(&mesh.base);
}

void destroyModelStatic2d(ModelStatic2dRecord* object) {
  if (object != nullptr) destroyMesh2d(&object->base);
}

void destroyModelStatic3d(ModelStatic3dRecord* object) {
  if (object != nullptr) destroyMesh3d(&object->base);
}

void destroyModel3d(Model3dRecord* object) {
  if (object == nullptr) return;
  destroyModelStatic3d(&object->base);
  delete object->posedModel;
  object->posedModel = nullptr;
}

}  // namespace quarix
