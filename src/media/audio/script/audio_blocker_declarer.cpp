// The Declarer of "audio_blocker_3d": a 3-D node that places a box into
// the sound, muffling the 3-D sounds the listener hears through it.
#include <cstddef>

#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "media/audio/audio_blockers.h"
#include "objects/values/matrix_ops.h"
#include "scene/visobj_declarer.h"
#include "scene/visobj_natives.h"
#include "scene/visobj_records.h"

namespace quarix {
namespace {

struct AudioBlockerRecord {
  Visobj3dRecord base;
  float directOcclusion;  // "direct_occlusion"
  float reverbOcclusion;  // "reverb_occlusion"
  void* geometry;         // "GEOMETRY": the box's number, made by the first draw
  void* model;            // "MODEL": declared, not used
};

uint32_t boxOf(const AudioBlockerRecord& record) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record.geometry));
}

// Each frame the node is drawn: the box is made the first time (its size
// and occlusions as they are then), and follows the node. The drawing has
// just made the node's world matrix, its own position included: the box's
// corner is where that matrix takes the node's origin.
int32_t placeBlocker(VisobjRecord* object) {
  auto* record = reinterpret_cast<AudioBlockerRecord*>(object);
  if (record->geometry == nullptr) {
    AudioBox box;
    box.high = {record->base.size.x, record->base.size.y, record->base.size.z};
    box.directOcclusion = record->directOcclusion;
    box.reverbOcclusion = record->reverbOcclusion;
    record->geometry = reinterpret_cast<void*>(static_cast<uintptr_t>(addAudioBlocker(box)));
  }
  Vec3 where = record->base.origin;
  mat4::transformPoint(record->base.base.worldMatrix, where);
  moveAudioBlocker(boxOf(*record), {where.x, where.y, where.z});
  return 0;
}

void audioBlockerInit(AudioBlockerRecord* record) {
  if (record == nullptr) return;
  initVisobj3d(&record->base);
  record->directOcclusion = 1.0f;
  record->reverbOcclusion = 1.0f;
  record->geometry = nullptr;
  record->model = nullptr;
  record->base.base.renderCallback = &placeBlocker;
}

// A blocker that goes takes its box with it.
void audioBlockerDestroy(AudioBlockerRecord* record) {
  if (record == nullptr) return;
  visobjReleaseMeshComponents(&record->base.base);
  if (record->geometry != nullptr) removeAudioBlocker(boxOf(*record));
  record->geometry = nullptr;
}

TypeDescriptor* declareAudioBlocker3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* base = declareVisobj3d(types);
  if (base == nullptr) return nullptr;
  TypeDescriptor* owner = types.declareClass("audio_blocker_3d", base);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "direct_occlusion", kTypeReal32, nullptr, nullptr);
  types.declareProperty(owner, "reverb_occlusion", kTypeReal32, nullptr, nullptr);
  types.declareProperty(owner, "GEOMETRY", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "MODEL", kTypeUntypedPointer, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&audioBlockerInit>();
  bind.destructor<&audioBlockerDestroy>();
  return cache.keep(types, owner);
}

const DeclarerRegistrar audioBlockerRegistrar("audio_blocker_3d", declareAudioBlocker3d);

}  // namespace
}  // namespace quarix
