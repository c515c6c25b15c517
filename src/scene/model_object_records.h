#pragma once
// The records of model_static_2d, model_static_3d and model_3d, which show
// a model file (model_3d posed by a motion).

#include <cstddef>
#include <cstdint>

#include "scene/animation_records.h"
#include "scene/mesh_records.h"

namespace quarix {

class Motion;

struct ModelStatic2dRecord {
  Mesh2dRecord base;
  ScriptString* filename;  // "filename": setting it loads the model
};
static_assert(offsetof(ModelStatic2dRecord, filename) == sizeof(Mesh2dRecord));

struct ModelStatic3dRecord {
  Mesh3dRecord base;
  ScriptString* filename;  // "filename"
};
static_assert(offsetof(ModelStatic3dRecord, filename) == sizeof(Mesh3dRecord));

struct Model3dRecord {
  ModelStatic3dRecord base;
  AnimationRecord* animation;   // "animation": an animation or animation_mixer to play
  Model* lastModel;             // "LAST_MODEL": the model the posed copy was made from
  Model* posedModel;            // "POSED_MODEL": the posed copy, the object's own
  float time;                   // "time", in frames
  float lastTime;               // "LAST_TIME": the time last posed
  float blendDuration;          // "blend_duration"
  bool looping;                 // "looping": kept; the motion always wraps round
  Motion* lastMotion;           // "LAST_MOTION": posed last without blending
  Motion* transitionMotion;     // "TRANSITION_MOTION": the newest motion seen
  float transitionStartTime;    // "TRANSITION_START_TIME"
};
static_assert(offsetof(Model3dRecord, animation) == sizeof(ModelStatic3dRecord));

void initModelStatic2d(ModelStatic2dRecord* object);
void initModelStatic3d(ModelStatic3dRecord* object);
void initModel3d(Model3dRecord* object);
// The on-set natives of "filename": the model of the file, loaded now
// through the model cache; none (and a native size of 0) when the name is
// empty or the file gives no model.
void loadStaticModel2d(ModelStatic2dRecord* object);
void loadStaticModel3d(ModelStatic3dRecord* object);
void destroyModelStatic2d(ModelStatic2dRecord* object);
void destroyModelStatic3d(ModelStatic3dRecord* object);
// Also deletes the posed copy.
void destroyModel3d(Model3dRecord* object);

}  // namespace quarix
