/*
 * Turns the objects below a menu into popup entries, shows them, and passes the user's choice back
 * to the chosen object. initNativeMenuItem hooks trackNativeMenu to the object's visibility, so
 * that callback is where the work starts. buildEntries walks the tree and fills two parallel
 * results: the entries for the platform, and the list of objects that a returned command number
 * indexes. The popup implementation, the window and the click poster are looked up in the service
 * registry each time a menu opens, and the window's scale comes from the process window record.
 */
#include "scene/native_menu.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "objects/core/script_host.h"
#include "platform/popup_menus.h"
#include "scene/visobj_natives.h"
#include "support/service_registry.h"
#include "window/script/window_record.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

enum class MenuKind { none, item, submenu };

// Whether the class or one of its bases has that name.
bool derivesFrom(const TypeDescriptor* type, std::string_view name) {
  // Follows the first base at each level and ignores further ones. A null type skips the loop and
  // gives false.
  for (; type != nullptr; type = type->bases.empty() ? nullptr : type->bases.front()) {
    if (type->name == name) return true;
  }
  return false;
}

MenuKind kindOf(ScriptLayerHost& host, const void* record) {
  const TypeDescriptor* type = host.typeDescriptor(static_cast<const ObjectHeaderLayout*>(record)->type);
  // The submenu test has to come first: native_menu is declared on top of native_menu_item, so
  // with the tests swapped every submenu would count as a plain item.
  if (derivesFrom(type, "native_menu")) return MenuKind::submenu;
  if (derivesFrom(type, "native_menu_item")) return MenuKind::item;
  return MenuKind::none;
}

// The entries of the children of `parent` in tree order; `chosen` collects
// the plain entries, whose commands count from 1 across the whole tree in
// depth-first order.
std::vector<platform::PopupMenuEntry> buildEntries(ScriptLayerHost& host, void* parent, std::vector<void*>& chosen) {
  std::vector<platform::PopupMenuEntry> entries;
  for (void* child = host.firstChildOf(parent); child != nullptr; child = host.nextSiblingOf(child)) {
    const MenuKind kind = kindOf(host, child);
    // Skipping a child skips everything below it too, since the recursion enters submenus and
    // nothing else.
    if (kind == MenuKind::none) continue;
    const auto* item = static_cast<const NativeMenuRecord*>(child);
    platform::PopupMenuEntry entry;
    entry.text = toUtf8OrEmpty(item->text);
    entry.checked = item->checked;
    entry.disabled = item->disabled;
    if (kind == MenuKind::submenu) {
      entry.submenu = true;
      // The same `chosen` list goes down the recursion, which keeps the numbers unique across
      // levels. For item A, a submenu holding B and C, then item D, the commands are A 1, B 2, C 3
      // and D 4; the submenu itself gets none.
      entry.entries = buildEntries(host, child, chosen);
    } else {
      chosen.push_back(child);
      // Taken after the push, so the first entry gets 1 and 0 stays free to mean that nothing was
      // chosen.
      entry.command = static_cast<uint32_t>(chosen.size());
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// An implementation installed in the registry takes precedence over the system's menus.
platform::PopupMenus& popupMenus() {
  platform::PopupMenus* installed = services().find<platform::PopupMenus>();
  return installed ? *installed : platform::systemPopupMenus();
}

// NaN and the infinities become 0, because converting them to an integer is undefined.
int32_t truncated(float value) { return std::isfinite(value) ? static_cast<int32_t>(std::trunc(value)) : 0; }

// The menu's position is in the window's logical units, the menu opens in
// its pixels: scaled as the render walk scales the scene.
int32_t toPixels(float value, float scale) {
  // The position loses its fraction before scaling and the product loses its own after: 10.9 at
  // scale 1.5 gives 10, then 15, where scaling first would give 16. A scale that is not above 0
  // counts as 1.
  return truncated(static_cast<float>(truncated(value)) * (scale > 0.0f ? scale : 1.0f));
}

}  // namespace

void initNativeMenuItem(NativeMenuRecord* object) {
  if (object == nullptr) return;
  initVisobj2d(&object->base);
  object->text = nullptr;
  object->checked = false;
  object->disabled = false;
  // native_menu gets this callback as well, since initNativeMenu runs this function first.
  object->base.base.setVisibleCallback = trackNativeMenu;
}

void initNativeMenu(NativeMenuRecord* object) {
  if (object == nullptr) return;
  initNativeMenuItem(object);
  object->options = 0;
}

void destroyNativeMenuItem(NativeMenuRecord* object) {
  if (object == nullptr) return;
  visobjReleaseMeshComponents(&object->base.base);
}

void trackNativeMenu(VisobjRecord* object) {
  // The callback also runs for a change to hidden, which must not open anything.
  if (object == nullptr || !object->visible) return;
  auto* menu = reinterpret_cast<NativeMenuRecord*>(object);
  ScriptLayerHost* host = layerHostOf(object->header.layer);
  std::vector<void*> chosen;
  std::vector<platform::PopupMenuEntry> entries;
  // Without a layer host the entries and `chosen` stay empty, and the range test below then
  // rejects whatever command comes back.
  if (host != nullptr) entries = buildEntries(*host, object, chosen);
  platform::PopupMenuPlace place;
  if (const WindowManager* window = services().find<WindowManager>()) place.window = window->nativeSurface().window;
  const WindowRecord* windowRecord = processWindowRecord();
  place.x = toPixels(menu->base.position.x, windowRecord != nullptr ? windowRecord->scale.x : 1.0f);
  place.y = toPixels(menu->base.position.y, windowRecord != nullptr ? windowRecord->scale.y : 1.0f);
  const uint32_t command = popupMenus().track(entries, place);
  // Commands count from 1 and the list from 0, so command 3 is chosen[2]. Zero or a number past
  // the list posts nothing.
  if (command > 0 && command <= chosen.size()) {
    if (NativeMenuEvents* events = services().find<NativeMenuEvents>()) events->postClick(chosen[command - 1]);
  }
  // Written straight to the field, so this reset does not run the set-visible callback again.
  object->visible = false;
}

}  // namespace quarix
