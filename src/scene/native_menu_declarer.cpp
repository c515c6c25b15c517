// The Declarers of native_menu_item and native_menu; members in the order of
// NativeMenuRecord.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/native_menu.h"
#include "scene/visobj_declarer.h"

namespace quarix {
namespace {

TypeDescriptor* declareNativeMenuItem(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("native_menu_item", declareVisobj2d(types));
  if (owner == nullptr) return nullptr;
  // None of the three has an on-set native: buildEntries reads the fields afresh whenever a menu
  // opens, so a change shows at the next opening.
  types.declareProperty(owner, "text", kTypeString, nullptr, nullptr);
  types.declareProperty(owner, "checked", kTypeBool, nullptr, nullptr);
  types.declareProperty(owner, "disabled", kTypeBool, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initNativeMenuItem>();
  bind.destructor<&destroyNativeMenuItem>();
  return cache.keep(types, owner);
}

// Passes the descriptor of native_menu_item as the base, which declares that class first if
// needed. kindOf relies on this link when it tells submenus from plain items.
TypeDescriptor* declareNativeMenu(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("native_menu", declareNativeMenuItem(types));
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "options", kTypeInt32, nullptr, nullptr);
  NativeBinder bind(types, owner);
  bind.constructor<&initNativeMenu>();
  // The item's destructor serves here too, because "options" is a plain integer with nothing to
  // release.
  bind.destructor<&destroyNativeMenuItem>();
  return cache.keep(types, owner);
}

// The registrars are built during static initialisation and tie each class name to its declarer.
// Their order does not matter, as a declarer asks for its base itself.
const DeclarerRegistrar nativeMenuItemRegistrar("native_menu_item", declareNativeMenuItem);
const DeclarerRegistrar nativeMenuRegistrar("native_menu", declareNativeMenu);

}  // namespace
}  // namespace quarix
