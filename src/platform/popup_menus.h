#pragma once
// The desktop's popup menus: a tree of entries shown at a point of the
// engine's window until the user chooses an entry or dismisses the menu.
// Showing one is modal for the calling thread (the window thread).

#include <cstdint>
#include <string>
#include <vector>

namespace quarix::platform {

struct PopupMenuEntry {
  std::string text;
  bool checked = false;
  bool disabled = false;
  // A submenu holds entries; an entry without one is chosen by its command
  // (from 1).
  bool submenu = false;
  uint32_t command = 0;
  std::vector<PopupMenuEntry> entries;
};

// Where the menu opens: a point in pixels of the engine's window (its X
// window id), the menu's bottom-left corner at it.
struct PopupMenuPlace {
  unsigned long window = 0;
  int32_t x = 0;
  int32_t y = 0;
};

class PopupMenus {
public:
  virtual ~PopupMenus() = default;
  // The command of the chosen entry; 0 when the menu was dismissed or could
  // not be shown.
  virtual uint32_t track(const std::vector<PopupMenuEntry>& entries, const PopupMenuPlace& place) = 0;
};

// The desktop toolkit's menus (none without a display or toolkit: every
// menu is dismissed at once).
PopupMenus& systemPopupMenus();

}  // namespace quarix::platform
