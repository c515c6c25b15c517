// The Declarer of browser; members in the order of BrowserRecord.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "web/browser_record.h"

namespace quarix {
namespace {

// Runs its body once for each Declarations: the finished descriptor is kept in the cache and
// returned by later calls.
TypeDescriptor* declareBrowser(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // A built-in class: its descriptor exists before the declarers run.
  TypeDescriptor* owner = types.typeDescriptor(kClassBrowser);
  if (owner == nullptr) return nullptr;
  // No offsets are passed here, so the order and types of these calls are what ties the script
  // members to BrowserRecord. A member added or moved in one place must be changed in the other
  // too.
  types.declareProperty(owner, "agent", kTypeString, nullptr, nullptr);
  // The one member with an on-set native: assigning it loads the page, while assigning the others
  // just stores the value.
  types.declareProperty(owner, "url", kTypeString, NativeBinder::onSet<&setBrowserUrl>(), nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "status", kTypeString, nullptr, nullptr);
  types.declareProperty(owner, "TAB", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "TEXTURE_CACHE_ENTRY", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "OLD_SIZE", kTypeVec2, nullptr, nullptr);
  types.declareProperty(owner, "HAS_FOCUS", kTypeBool, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initBrowser>();
  bind.destructor<&destroyBrowser>();
  bind.method<&browserMouseDown>("mouse_down");
  bind.method<&browserMouseUp>("mouse_up");
  bind.method<&browserMouseMove>("mouse_move");
  bind.method<&browserKeyDown>("key_down");
  // Shares the handler of key_down, which only notes the focus and so does not need to know a
  // press from a release.
  bind.method<&browserKeyDown>("key_up");
  bind.method<&browserKeyPress>("key_press");
  bind.method<&browserStop>("stop");
  bind.method<&browserNavigateForward>("navigate_forward");
  bind.method<&browserNavigateForward>("navigate_back");
  bind.method<&browserCanNavigate>("can_navigate_forward");
  bind.method<&browserCanNavigate>("can_navigate_back");
  return cache.keep(types, owner);
}

// Built during static initialisation, so nothing in the code has to call declareBrowser by name.
const DeclarerRegistrar browserRegistrar("browser", declareBrowser);

}  // namespace
}  // namespace quarix
