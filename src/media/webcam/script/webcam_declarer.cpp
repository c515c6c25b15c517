// The Declarers of "webcam" and "webcam_source"; members in record order.
#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "media/video/script/video_natives.h"
#include "media/webcam/script/webcam_natives.h"
#include "pictures/picture_declarer.h"
#include "scene/visobj_declarer.h"

namespace quarix {
namespace {

// The shared media functions treat the pointer as a MediaCommon player, so a webcam record's media
// field must hold one too. The receiver is checked here because its fields are read before the
// call.
template <typename Record> void play(Record* r) { if (r != nullptr) mediaPlay(r->media, &r->state); }
template <typename Record> void stop(Record* r) { if (r != nullptr) mediaStop(r->media, &r->state); }

// Binds play and stop alone; a live camera gets none of the seek, length and position methods that
// the movie classes have.
template <typename Record>
void declareMethods(Declarations& types, TypeDescriptor* owner, NativeBinder& bind) {
  bind.method<&play<Record>>("play");
  bind.method<&stop<Record>>("stop");
  // The values must equal those that mediaPlay and mediaStop store in state.
  types.declareConstant(owner, "playing", kTypeInt32, 1);
  types.declareConstant(owner, "stopped", kTypeInt32, 2);
}

TypeDescriptor* declareWebcam(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("webcam", declareVisobj2d(types));
  // Without a class there is nothing to attach members to; the null is returned uncached, so a
  // later request tries again.
  if (owner == nullptr) return nullptr;
  // Declaration order must follow the record's fields. Here index comes first, while the source
  // class below begins with its player pointer.
  types.declareProperty(owner, "index", kTypeInt32, NativeBinder::onSet<&webcamOnSetIndex>(), nullptr);
  // No set hook on this and the next two members: they are working state of the natives, and
  // assigning them starts nothing.
  types.declareProperty(owner, "MEDIA", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "TEXTURE_CACHE_ENTRY", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "WEBCAM_FRAME_UPDATED", kTypeUint32, nullptr, nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "volume", kTypeReal32, NativeBinder::onSet<&webcamOnSetVolume>(), nullptr);
  // The constructor, destructor and methods are bound before the class goes into the cache, so a
  // later request gets a complete one.
  NativeBinder bind(types, owner);
  bind.constructor<&webcamInit>();
  bind.destructor<&webcamDestroy>();
  declareMethods<WebcamRecord>(types, owner, bind);
  return cache.keep(types, owner);
}

TypeDescriptor* declareWebcamSource(Declarations& types) {
  // Separate from the webcam's cache, since each static belongs to its own function and holds its
  // own class.
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // The base is an image buffer instead of a visible object, so this class has no slot or frame
  // stamp of its own.
  TypeDescriptor* owner = types.declareClass("webcam_source", declareImageBuffer(types));
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "MEDIA", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "index", kTypeInt32, NativeBinder::onSet<&webcamSourceOnSetIndex>(), nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "volume", kTypeReal32, NativeBinder::onSet<&webcamSourceOnSetVolume>(), nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&webcamSourceInit>();
  bind.destructor<&webcamSourceDestroy>();
  declareMethods<WebcamSourceRecord>(types, owner, bind);
  return cache.keep(types, owner);
}

// Constructed during static initialisation; the name given here must match the one passed to
// declareClass, or a lookup by name would yield a class called something else.
const DeclarerRegistrar webcamRegistrar("webcam", declareWebcam);
const DeclarerRegistrar webcamSourceRegistrar("webcam_source", declareWebcamSource);

}  // namespace
}  // namespace quarix
