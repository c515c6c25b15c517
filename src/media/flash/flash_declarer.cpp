// The Declarers of "flash" and "native_flash"; members in the order of their
// records.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "media/flash/flash_natives.h"
#include "scene/native_window_declarer.h"
#include "scene/visobj_declarer.h"

namespace quarix {
namespace {

// Declares the members both classes share. Record picks the volume setter for the right layout,
// while the filename setter is passed in because each class has its own. The order of these calls
// has to follow the order of the record's members.
template <typename Record>
void declareMovieMembers(Declarations& types, TypeDescriptor* owner, void* onSetFilename) {
  types.declareProperty(owner, "filename", kTypeString, onSetFilename, nullptr);
  types.declareProperty(owner, "installed_flash_version", kTypeString, nullptr, nullptr);
  types.declareProperty(owner, "is_transparent_available", kTypeBool, nullptr, nullptr);
  types.declareProperty(owner, "is_flash_installed", kTypeBool, nullptr, nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "volume", kTypeReal32, NativeBinder::onSet<&flashOnSetVolume<Record>>(), nullptr);
}

// Binds the shared methods, instantiated for each Record because the two receivers are laid out
// differently.
template <typename Record>
void declareMovieMethods(Declarations& types, TypeDescriptor* owner) {
  types.declareConstant(owner, "playing", kTypeInt32, kFlashPlaying);
  types.declareConstant(owner, "stopped", kTypeInt32, kFlashStopped);
  NativeBinder bind(types, owner);
  bind.method<&flashMouseDown<Record>>("mouse_down");
  bind.method<&flashMouseUp<Record>>("mouse_up");
  bind.method<&flashMouseMove<Record>>("mouse_move");
  bind.method<&flashSetVar<Record>>("set_var");
  bind.method<&flashPutVars<Record>>("put_vars");
  bind.method<&flashLength<Record>>("length");
  bind.method<&flashPlay<Record>>("play");
  bind.method<&flashRewind<Record>>("rewind");
  bind.method<&flashStop<Record>>("stop");
  bind.method<&flashTell<Record>>("tell");
  bind.method<&flashSeek<Record>>("seek");
  bind.method<&flashCallActionscript<Record>>("call_actionscript");
}

// The cache makes repeated calls cheap and harmless: once the class is made for these types, the
// same descriptor comes back instead of a second declaration. The base class is declared on the
// way, as an argument of declareClass.
TypeDescriptor* declareFlash(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("flash", declareVisobj2d(types));
  if (owner == nullptr) return nullptr;
  declareMovieMembers<FlashRecord>(types, owner, NativeBinder::onSet<&flashOnSetFilename>());
  // These two follow the movie members because the record holds them there; they have no setters.
  types.declareProperty(owner, "G_HWNDFLASHPLAYERCONTROL", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "TEXTURE_CACHE_ENTRY", kTypeUntypedPointer, nullptr, nullptr);
  declareMovieMethods<FlashRecord>(types, owner);
  NativeBinder bind(types, owner);
  bind.constructor<&initFlash>();
  bind.destructor<&destroyFlash>();
  return cache.keep(types, owner);
}

// Built like declareFlash, but on the native window class and with NativeFlashRecord throughout.
// Mixing in the other record would bind natives that read the members at the wrong offsets.
TypeDescriptor* declareNativeFlash(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("native_flash", declareNativeWindow(types));
  if (owner == nullptr) return nullptr;
  declareMovieMembers<NativeFlashRecord>(types, owner, NativeBinder::onSet<&nativeFlashOnSetFilename>());
  // Declared for this class only, after the shared members, with a setter of its own.
  types.declareProperty(owner, "cursor", kTypeBool, NativeBinder::onSet<&nativeFlashOnSetCursor>(), nullptr);
  declareMovieMethods<NativeFlashRecord>(types, owner);
  NativeBinder bind(types, owner);
  bind.constructor<&initNativeFlash>();
  bind.destructor<&destroyNativeFlash>();
  return cache.keep(types, owner);
}

// Constructed during static initialisation, which is how the two declarers become known by name
// without a call from this code.
const DeclarerRegistrar flashRegistrar("flash", declareFlash);
const DeclarerRegistrar nativeFlashRegistrar("native_flash", declareNativeFlash);

}  // namespace
}  // namespace quarix
