#include "platform/linux/gtk_toolkit.h"

#include <cstdlib>

#include "platform/dynamic_library.h"

namespace quarix::platform {
namespace {

struct GtkStart {
  void (*allowBackends)(const char*) = nullptr;
  void (*disableSetlocale)() = nullptr;
  int (*initCheck)(int*, char***) = nullptr;
  void* (*defaultSettings)() = nullptr;
  void (*setProperties)(void*, const char*, ...) = nullptr;
  bool loaded = false;
};

}  // namespace

bool gtkStarted() {
  static bool running = false;
  static std::once_flag once;
  std::call_once(once, [] {
    const GtkStart& g = bindOnce<GtkStart>("libgtk-3.so.0", [](const DynamicLibrary& so, GtkStart& t) {
      // GDK's and GLib's entry points come through GTK's own dependencies.
      return so.bind("gdk_set_allowed_backends", &t.allowBackends) &&
             so.bind("gtk_disable_setlocale", &t.disableSetlocale) && so.bind("gtk_init_check", &t.initCheck) &&
             so.bind("gtk_settings_get_default", &t.defaultSettings) && so.bind("g_object_set", &t.setProperties);
    });
    const char* display = std::getenv("DISPLAY");
    if (!g.loaded || display == nullptr || *display == '\0') return;
    g.allowBackends("x11");
    g.disableSetlocale();
    running = g.initCheck(nullptr, nullptr) != 0;
    // A file chosen in a dialog is not added to the user's recent documents.
    if (running) g.setProperties(g.defaultSettings(), "gtk-recent-files-enabled", 0, static_cast<const char*>(nullptr));
  });
  return running;
}

std::mutex& gtkLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace quarix::platform
