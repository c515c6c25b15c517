// The Declarer of "native_video"; members in record order.
#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "media/video/script/native_video_natives.h"
#include "scene/native_window_declarer.h"

namespace quarix {
namespace {

// Builds the script class once per set of types: later calls return the cached descriptor. The
// parent class is declared first, as the new class needs its descriptor.
TypeDescriptor* declareNativeVideo(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("native_video", declareNativeWindow(types));
  // Nothing is cached on failure, so a later call tries again.
  if (owner == nullptr) return nullptr;
  types.declareConstant(owner, "playing", kTypeInt32, kNativeVideoPlaying);
  types.declareConstant(owner, "stopped", kTypeInt32, kNativeVideoStopped);
  // filename, volume and looping run a native function when set; MEDIA and state are declared with
  // no such handler.
  types.declareProperty(owner, "filename", kTypeString, NativeBinder::onSet<&nativeVideoOnSetFilename>(), nullptr);
  types.declareProperty(owner, "MEDIA", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "volume", kTypeReal32, NativeBinder::onSet<&nativeVideoOnSetVolume>(), nullptr);
  types.declareProperty(owner, "looping", kTypeBool, NativeBinder::onSet<&nativeVideoOnSetLooping>(), nullptr);
  // Each native function is a template argument, so its binding is chosen at compile time.
  NativeBinder bind(types, owner);
  bind.method<&nativeVideoLength>("length");
  bind.method<&nativeVideoPlay>("play");
  bind.method<&nativeVideoRewind>("rewind");
  bind.method<&nativeVideoStop>("stop");
  bind.method<&nativeVideoTell>("tell");
  bind.method<&nativeVideoSeek>("seek");
  bind.constructor<&nativeVideoInit>();
  bind.destructor<&nativeVideoDestroy>();
  return cache.keep(types, owner);
}

// Constructed with the program's static objects, handing over the declarer under the class's
// script name.
const DeclarerRegistrar nativeVideoRegistrar("native_video", declareNativeVideo);

}  // namespace
}  // namespace quarix
