#include "platform/linux/gtk_toolkit.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/dynamic_library.h"
#include "platform/toolkit_loop.h"

namespace quarix::platform {
namespace {

struct GtkStart {
  void (*allowBackends)(const char*) = nullptr;
  void (*disableSetlocale)() = nullptr;
  int (*initCheck)(int*, char***) = nullptr;
  void* (*defaultSettings)() = nullptr;
  void (*setProperties)(void*, const char*, ...) = nullptr;
  int (*contextIteration)(void*, int) = nullptr;
  bool loaded = false;
};

const GtkStart& entries() {
  return bindOnce<GtkStart>("libgtk-3.so.0", [](const DynamicLibrary& so, GtkStart& t) {
    // GDK's and GLib's entry points come through GTK's own dependencies.
    return so.bind("gdk_set_allowed_backends", &t.allowBackends) &&
           so.bind("gtk_disable_setlocale", &t.disableSetlocale) && so.bind("gtk_init_check", &t.initCheck) &&
           so.bind("gtk_settings_get_default", &t.defaultSettings) && so.bind("g_object_set", &t.setProperties) &&
           so.bind("g_main_context_iteration", &t.contextIteration);
  });
}

struct StartState {
  bool running = false;
  const char* why = nullptr;
  std::thread::id owner;
};

// Whether GTK runs, known without starting it (the main loop asks every turn).
std::atomic<bool> everStarted{false};

const StartState& state() {
  static StartState started;
  static std::once_flag once;
  std::call_once(once, [] {
    const GtkStart& g = entries();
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
    everStarted.store(true, std::memory_order_release);
    // A file chosen in a dialog is not added to the user's recent documents.
    g.setProperties(g.defaultSettings(), "gtk-recent-files-enabled", 0, static_cast<const char*>(nullptr));
  });
  return started;
}

}  // namespace

bool gtkStarted() { return state().running; }

bool gtkStartedHere(const char** why) {
  const StartState& started = state();
  if (started.running && started.owner != std::this_thread::get_id()) {
    if (why != nullptr) *why = "GTK runs on another thread";
    return false;
  }
  if (why != nullptr) *why = started.why;
  return started.running;
}

std::mutex& gtkLock() {
  static std::mutex lock;
  return lock;
}

void pumpToolkit(int32_t budgetMs) {
  if (!everStarted.load(std::memory_order_acquire) || state().owner != std::this_thread::get_id()) return;
  // A dialog or menu shown from another thread has the toolkit now.
  std::unique_lock<std::mutex> guard(gtkLock(), std::try_to_lock);
  if (!guard.owns_lock()) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
  // Non-blocking iterations until nothing is pending or the budget is spent:
  // a page that floods the loop cannot hold the frame.
  while (entries().contextIteration(nullptr, 0) != 0) {
    if (std::chrono::steady_clock::now() >= end) break;
  }
}

}  // namespace quarix::platform
