#pragma once
// native_menu_item and native_menu: a popup menu built from the tree of
// objects below a native_menu, shown when the menu's "visible" is set. Each
// child that is a native_menu is a submenu, each other native_menu_item an
// entry; other children take no place. The chosen entry gets on_mouse_click
// (0, 0, 0), and "visible" is false again once the menu has closed.

#include <cstddef>
#include <cstdint>

#include "scene/visobj_records.h"
#include "script/script_string.h"

namespace quarix {

// native_menu; a native_menu_item is the same record without "options".
struct NativeMenuRecord {
  Visobj2dRecord base;
  ScriptString* text;  // "text"
  bool checked;        // "checked"
  bool disabled;       // "disabled"
  int32_t options;     // "options": native_menu only, not read
};
static_assert(offsetof(NativeMenuRecord, text) == 424);
static_assert(offsetof(NativeMenuRecord, options) == 436);
static_assert(sizeof(NativeMenuRecord) == 440);

// How the chosen entry hears of it: the runtime host installs a poster in
// the service registry; without one nothing is posted.
class NativeMenuEvents {
public:
  virtual ~NativeMenuEvents() = default;
  // "on_mouse_click" (0, 0, 0) aimed at the object, in its record's layer.
  virtual void postClick(void* object) = 0;
};

void initNativeMenuItem(NativeMenuRecord* object);
void initNativeMenu(NativeMenuRecord* object);
void destroyNativeMenuItem(NativeMenuRecord* object);
// The set-visible callback: shows the menu when "visible" is set.
void trackNativeMenu(VisobjRecord* object);

}  // namespace quarix
