// Popup menus drawn by GTK 3 (gtk_toolkit.h) at a point of the engine's
// window. The calling thread waits in the toolkit's loop until the menu
// closes, as the engine's own callers expect of a popup menu.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/linux/gtk_toolkit.h"
#include "platform/popup_menus.h"

namespace quarix::platform {

namespace {

using Widget = void;
using Callback = void (*)(Widget*, void*);

struct Rectangle {
  int x, y, width, height;
};
constexpr int kGravityNorthWest = 1;
constexpr int kGravitySouthWest = 7;
constexpr int kButtonPress = 4;

// The head of the toolkit's public button event, as far as a menu's trigger
// needs it (the window it came from; the device is set through the API).
struct ButtonEventHead {
  int type;
  void* window;
  int8_t sendEvent;
  uint32_t time;
};

struct GtkMenus {
  Widget* (*menuNew)() = nullptr;
  Widget* (*itemNew)(const char*) = nullptr;
  Widget* (*checkItemNew)(const char*) = nullptr;
  void (*checkItemSetActive)(Widget*, int) = nullptr;
  void (*setSensitive)(Widget*, int) = nullptr;
  void (*setSubmenu)(Widget*, Widget*) = nullptr;
  void (*append)(Widget*, Widget*) = nullptr;
  void (*showAll)(Widget*) = nullptr;
  int (*isVisible)(Widget*) = nullptr;
  unsigned long (*connect)(void*, const char*, Callback, void*, void*, int) = nullptr;
  void (*popupAtRect)(Widget*, void*, const Rectangle*, int, int, const void*) = nullptr;
  void* (*defaultDisplay)() = nullptr;
  void* (*foreignWindow)(void*, unsigned long) = nullptr;
  void (*unref)(void*) = nullptr;
  void* (*ref)(void*) = nullptr;
  void* (*eventNew)(int) = nullptr;
  void (*eventSetDevice)(void*, void*) = nullptr;
  void (*eventFree)(void*) = nullptr;
  void* (*defaultSeat)(void*) = nullptr;
  void* (*seatPointer)(void*) = nullptr;
  void (*widgetDestroy)(Widget*) = nullptr;
  int (*eventsPending)() = nullptr;
  int (*mainIteration)() = nullptr;
  bool loaded = false;
};

const GtkMenus& gtk() {
  return bindOnce<GtkMenus>("libgtk-3.so.0", [](const DynamicLibrary& so, GtkMenus& g) {
    return so.bind("gtk_menu_new", &g.menuNew) && so.bind("gtk_menu_item_new_with_label", &g.itemNew) &&
           so.bind("gtk_check_menu_item_new_with_label", &g.checkItemNew) &&
           so.bind("gtk_check_menu_item_set_active", &g.checkItemSetActive) &&
           so.bind("gtk_widget_set_sensitive", &g.setSensitive) && so.bind("gtk_menu_item_set_submenu", &g.setSubmenu) &&
           so.bind("gtk_menu_shell_append", &g.append) && so.bind("gtk_widget_show_all", &g.showAll) &&
           so.bind("gtk_widget_get_visible", &g.isVisible) && so.bind("g_signal_connect_data", &g.connect) &&
           so.bind("gtk_menu_popup_at_rect", &g.popupAtRect) && so.bind("gdk_display_get_default", &g.defaultDisplay) &&
           so.bind("gdk_x11_window_foreign_new_for_display", &g.foreignWindow) && so.bind("g_object_unref", &g.unref) &&
           so.bind("g_object_ref", &g.ref) && so.bind("gdk_event_new", &g.eventNew) &&
           so.bind("gdk_event_set_device", &g.eventSetDevice) && so.bind("gdk_event_free", &g.eventFree) &&
           so.bind("gdk_display_get_default_seat", &g.defaultSeat) && so.bind("gdk_seat_get_pointer", &g.seatPointer) &&
           so.bind("gtk_widget_destroy", &g.widgetDestroy) && so.bind("gtk_events_pending", &g.eventsPending) &&
           so.bind("gtk_main_iteration", &g.mainIteration);
  });
}

// One menu being shown: what was chosen, and whether it has closed.
struct Tracking {
  uint32_t chosen = 0;
  bool closed = false;
};

struct Choice {
  Tracking* tracking;
  uint32_t command;
};

void onActivate(Widget*, void* data) {
  const auto* choice = static_cast<const Choice*>(data);
  choice->tracking->chosen = choice->command;
}

void onDeactivate(Widget*, void* data) { static_cast<Tracking*>(data)->closed = true; }

// A press of the pointer on the engine's window, now: what the toolkit
// takes the pointer and keyboard with (and asks for, or it warns).
void* triggerEvent(const GtkMenus& g, void* display, void* parent) {
  void* event = g.eventNew(kButtonPress);
  if (event == nullptr) return nullptr;
  auto* head = static_cast<ButtonEventHead*>(event);
  head->window = g.ref(parent);  // the event's own reference, dropped when it is freed
  head->time = 0;                // the server's current time
  if (void* seat = g.defaultSeat(display)) g.eventSetDevice(event, g.seatPointer(seat));
  return event;
}

Widget* buildMenu(const GtkMenus& g, const std::vector<PopupMenuEntry>& entries, Tracking& tracking,
                  std::vector<std::unique_ptr<Choice>>& choices) {
  Widget* menu = g.menuNew();
  for (const PopupMenuEntry& entry : entries) {
    Widget* item = entry.checked ? g.checkItemNew(entry.text.c_str()) : g.itemNew(entry.text.c_str());
    if (entry.checked) g.checkItemSetActive(item, 1);
    if (entry.disabled) g.setSensitive(item, 0);
    if (entry.submenu) {
      g.setSubmenu(item, buildMenu(g, entry.entries, tracking, choices));
    } else {
      choices.push_back(std::make_unique<Choice>(Choice{&tracking, entry.command}));
      g.connect(item, "activate", onActivate, choices.back().get(), nullptr, 0);
    }
    g.append(menu, item);
  }
  return menu;
}

class GtkPopupMenus final : public PopupMenus {
public:
  uint32_t track(const std::vector<PopupMenuEntry>& entries, const PopupMenuPlace& place) override {
    const std::lock_guard<std::mutex> guard(gtkLock());
    if (entries.empty() || place.window == 0 || !gtkStarted()) return 0;
    const GtkMenus& g = gtk();
    if (!g.loaded) return 0;
    void* display = g.defaultDisplay();
    void* parent = g.foreignWindow(display, place.window);
    if (parent == nullptr) return 0;
    Tracking tracking;
    std::vector<std::unique_ptr<Choice>> choices;
    Widget* menu = buildMenu(g, entries, tracking, choices);
    g.connect(menu, "deactivate", onDeactivate, &tracking, nullptr, 0);
    g.showAll(menu);
    const Rectangle at{place.x, place.y, 1, 1};
    void* trigger = triggerEvent(g, display, parent);
    g.popupAtRect(menu, parent, &at, kGravityNorthWest, kGravitySouthWest, trigger);
    if (trigger != nullptr) g.eventFree(trigger);
    // A menu that could not take the pointer and keyboard is not shown.
    if (!g.isVisible(menu)) tracking.closed = true;
    while (!tracking.closed) g.mainIteration();
    // The chosen entry is activated right after the menu deactivates.
    while (g.eventsPending()) g.mainIteration();
    g.widgetDestroy(menu);
    while (g.eventsPending()) g.mainIteration();
    g.unref(parent);
    return tracking.chosen;
  }
};

}  // namespace

PopupMenus& systemPopupMenus() {
  static GtkPopupMenus service;
  return service;
}

}  // namespace quarix::platform
