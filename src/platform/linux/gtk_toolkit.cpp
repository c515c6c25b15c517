// GTK is told not to touch the process's locale (numbers must keep their
// '.'), speaks X11 only, as the engine's window does, and is started once it
// finds a display.
#include "platform/linux/gtk_toolkit.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/dynamic_library.h"
#include "platform/toolkit_loop.h"

namespace quarix::platform {

namespace {

struct GtkCore {
  void (*allowBackends)(const char*) = nullptr;
  void (*disableSetlocale)() = nullptr;
  int (*initCheck)(int*, char***) = nullptr;
  void* (*defaultSettings)() = nullptr;
  void (*setProperties)(void*, const char*, ...) = nullptr;
  int (*contextIteration)(void*, int) = nullptr;
  bool loaded = false;
};

const GtkCore& core() {
  return bindOnce<GtkCore>("libgtk-3.so.0", [](const DynamicLibrary& so, GtkCore& g) {
    // GDK's and GLib's entry points come through GTK's own dependencies.
    return so.bind("gdk_set_allowed_backends", &g.allowBackends) &&
           so.bind("gtk_disable_setlocale", &g.disableSetlocale) && so.bind("gtk_init_check", &g.initCheck) &&
           so.bind("gtk_settings_get_default", &g.defaultSettings) && so.bind("g_object_set", &g.setProperties) &&
           so.bind("g_main_context_iteration", &g.contextIteration);
  });
}

struct StartState {
  bool running = false;
  const char* why = nullptr;
  std::thread::id owner;
};

const StartState& state() {
  static StartState started;
  static std::once_flag once;
  std::call_once(once, [] {
    const GtkCore& g = core();
    const char* display = std::getenv("DISPLAY");
    if (!g.loaded) {
      started.why = "the GTK 3 library (libgtk-3.so.0) is not installed";
      return;
    }
    if (display == nullptr || *display == '\0') {
      started.why = "no X display (DISPLAY is not set)";
      return;
    }
    g.allowBackends("x11");
    g.disableSetlocale();
    started.running = g.initCheck(nullptr, nullptr) != 0;
    if (!started.running) {
      started.why = "GTK could not open the X display";
      return;
    }
    started.owner = std::this_thread::get_id();
    // The chosen file is not added to the user's recent documents.
    g.setProperties(g.defaultSettings(), "gtk-recent-files-enabled", 0, static_cast<const char*>(nullptr));
  });
  return started;
}

bool onGtkThread() {
  const StartState& started = state();
  return started.running && started.owner == std::this_thread::get_id();
}

// Whether GTK was started at all, without starting it.
std::atomic<bool> everStarted{false};

}  // namespace

bool startGtk(const char** why) {
  const StartState& started = state();
  if (started.running) everStarted.store(true, std::memory_order_release);
  if (started.running && started.owner != std::this_thread::get_id()) {
    if (why != nullptr) *why = "GTK runs on another thread";
    return false;
  }
  if (why != nullptr) *why = started.why;
  return started.running;
}

void pumpToolkit(int32_t budgetMs) {
  if (!everStarted.load(std::memory_order_acquire) || !onGtkThread()) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
  // Non-blocking iterations until nothing is pending or the budget is spent:
  // a page that floods the loop cannot hold the frame.
  while (core().contextIteration(nullptr, 0) != 0) {
    if (std::chrono::steady_clock::now() >= end) break;
  }
}

}  // namespace quarix::platform
