// The Declarers of "video" and "video_source"; members in record order.
#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "media/video/script/video_natives.h"
#include "pictures/picture_declarer.h"
#include "scene/visobj_declarer.h"

namespace quarix {
namespace {

// One template serves both classes because their records hold media and state at different
// offsets. The receiver is checked here, before its fields are read; the missing player is handled
// inside the media functions.
template <typename Record> void play(Record* r) { if (r != nullptr) mediaPlay(r->media, &r->state); }
template <typename Record> void stop(Record* r) { if (r != nullptr) mediaStop(r->media, &r->state); }
template <typename Record> void rewind(Record* r) { if (r != nullptr) mediaRewind(r->media); }
template <typename Record> void seek(Record* r, uint32_t ms) { if (r != nullptr) mediaSeek(r->media, ms); }
// A null receiver answers 0, the same as a receiver without a player.
template <typename Record> uint32_t length(Record* r) { return r != nullptr ? mediaLength(r->media) : 0; }
template <typename Record> uint32_t tell(Record* r) { return r != nullptr ? mediaTell(r->media) : 0; }

template <typename Record>
void declareMethods(Declarations& types, TypeDescriptor* owner, NativeBinder& bind) {
  bind.method<&play<Record>>("play");
  bind.method<&stop<Record>>("stop");
  bind.method<&rewind<Record>>("rewind");
  bind.method<&seek<Record>>("seek");
  bind.method<&length<Record>>("length");
  bind.method<&tell<Record>>("tell");
  // These two values must match what mediaPlay and mediaStop write into state, or scripts
  // comparing state with the constants would go wrong.
  types.declareConstant(owner, "playing", kTypeInt32, 1);
  types.declareConstant(owner, "stopped", kTypeInt32, 2);
}

TypeDescriptor* declareVideo(Declarations& types) {
  // The cache lets a repeated request for the same declarations return the class already made
  // instead of declaring it twice.
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("video", declareVisobj2d(types));
  if (owner == nullptr) return nullptr;
  // The order from here on follows VideoRecord: filename at 424, then the two pointers at 432 and
  // 440, the stamp at 448, state at 452, volume at 456 and looping at 460, padded to 464. Moving a
  // line without moving the field would make scripts and natives disagree about where a value
  // lives.
  types.declareProperty(owner, "filename", kTypeString, NativeBinder::onSet<&videoOnSetFilename>(), nullptr);
  // The player pointer, slot and frame stamp have no set hook: the natives write them, and a
  // change made elsewhere would trigger nothing.
  types.declareProperty(owner, "MEDIA", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "TEXTURE_CACHE_ENTRY", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "VIDEO_FRAME_UPDATED", kTypeUint32, nullptr, nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "volume", kTypeReal32, NativeBinder::onSet<&videoOnSetVolume>(), nullptr);
  types.declareProperty(owner, "looping", kTypeBool, NativeBinder::onSet<&videoOnSetLooping>(), nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&videoInit>();
  bind.destructor<&videoDestroy>();
  declareMethods<VideoRecord>(types, owner, bind);
  return cache.keep(types, owner);
}

TypeDescriptor* declareVideoSource(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("video_source", declareImageBuffer(types));
  if (owner == nullptr) return nullptr;
  // Here the player pointer comes before the filename, the reverse of the video class: 72 and 80,
  // then state at 88, volume at 92 and looping at 96, padded to 104.
  types.declareProperty(owner, "MEDIA", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "filename", kTypeString, NativeBinder::onSet<&videoSourceOnSetFilename>(), nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "volume", kTypeReal32, NativeBinder::onSet<&videoSourceOnSetVolume>(), nullptr);
  types.declareProperty(owner, "looping", kTypeBool, NativeBinder::onSet<&videoSourceOnSetLooping>(), nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&videoSourceInit>();
  bind.destructor<&videoSourceDestroy>();
  declareMethods<VideoSourceRecord>(types, owner, bind);
  return cache.keep(types, owner);
}

// Namespace-scope objects, so their constructors hand over each name and its declarer during
// static initialisation, without a call from elsewhere in this code.
const DeclarerRegistrar videoRegistrar("video", declareVideo);
const DeclarerRegistrar videoSourceRegistrar("video_source", declareVideoSource);

}  // namespace
}  // namespace quarix
