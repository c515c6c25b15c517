// The Declarer of NATIVE_WINDOW; members in the order of NativeWindowRecord.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/native_window.h"
#include "scene/native_window_declarer.h"
#include "scene/visobj_declarer.h"

namespace quarix {

// Has external linkage, unlike the registrar below, because declarers of derived classes call it
// to get their base.
TypeDescriptor* declareNativeWindow(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // The result is tested but not passed on: this makes sure the 2-D base has been declared before
  // members are added to the class.
  if (declareVisobj2d(types) == nullptr) return nullptr;
  // Looks the class up by its code instead of declaring it by name, so the descriptor must already
  // exist in `types`; otherwise the result is null and nothing is cached.
  TypeDescriptor* owner = types.typeDescriptor(kClassNativeWindow);
  if (owner == nullptr) return nullptr;
  for (const char* name : {"OLD_X", "OLD_Y", "OLD_W", "OLD_H"}) {
    types.declareProperty(owner, name, kTypeInt32, nullptr, nullptr);
  }
  types.declareProperty(owner, "decorations", kTypeInt32, NativeBinder::onSet<&nativeWindowOnSetDecorations>(),
                        nullptr);
  types.declareProperty(owner, "OLD_VISIBLE", kTypeBool, nullptr, nullptr);
  // Signed here and unsigned in the record, but both are 32 bits wide, and 0 still means no
  // window.
  types.declareProperty(owner, "HWND", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "OLD_WNDPROC", kTypeUntypedPointer, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initNativeWindow>();
  bind.destructor<&destroyNativeWindow>();
  return cache.keep(types, owner);
}

namespace {
const DeclarerRegistrar nativeWindowRegistrar("NATIVE_WINDOW", declareNativeWindow);
}  // namespace

}  // namespace quarix
