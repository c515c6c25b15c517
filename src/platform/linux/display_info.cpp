#include "platform/linux/display_info.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace quarix::platform {

namespace {

// The few Xlib entry points used, by their C signatures (opaque handles).
using Display = void;
using XWindow = unsigned long;
using XAtom = unsigned long;

struct XLibrary {
  Display* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(Display*) = nullptr;
  XWindow (*defaultRootWindow)(Display*) = nullptr;
  XAtom (*internAtom)(Display*, const char*, int) = nullptr;
  int (*getWindowProperty)(Display*, XWindow, XAtom, long, long, int, XAtom, XAtom*, int*, unsigned long*,
                           unsigned long*, unsigned char**) = nullptr;
  int (*freeMemory)(void*) = nullptr;
  int (*screenCount)(Display*) = nullptr;
  int (*displayWidth)(Display*, int) = nullptr;
  int (*displayHeight)(Display*, int) = nullptr;
  char* (*displayString)(Display*) = nullptr;
  bool loaded = false;
};

template <typename F>
bool bind(void* handle, const char* name, F* slot) {
  *slot = reinterpret_cast<F>(dlsym(handle, name));
  return *slot != nullptr;
}

const XLibrary& xlib() {
  static XLibrary library;
  static std::once_flag once;
  std::call_once(once, [] {
    void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    XLibrary& x = library;
    x.loaded = bind(handle, "XOpenDisplay", &x.openDisplay) && bind(handle, "XCloseDisplay", &x.closeDisplay) &&
               bind(handle, "XDefaultRootWindow", &x.defaultRootWindow) &&
               bind(handle, "XInternAtom", &x.internAtom) &&
               bind(handle, "XGetWindowProperty", &x.getWindowProperty) && bind(handle, "XFree", &x.freeMemory) &&
               bind(handle, "XScreenCount", &x.screenCount) && bind(handle, "XDisplayWidth", &x.displayWidth) &&
               bind(handle, "XDisplayHeight", &x.displayHeight) &&
               bind(handle, "XDisplayString", &x.displayString);
  });
  return library;
}

// An open connection for the length of one query.
class Connection {
public:
  Connection() {
    const XLibrary& x = xlib();
    if (x.loaded && std::getenv("DISPLAY")) display_ = x.openDisplay(nullptr);
  }
  ~Connection() {
    if (display_) xlib().closeDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }

private:
  Display* display_ = nullptr;
};

constexpr XAtom kAnyPropertyType = 0;
constexpr int kSuccess = 0;

}  // namespace

bool readWorkArea(WorkArea* area) {
  Connection connection;
  Display* display = connection.get();
  if (!display) return false;
  const XLibrary& x = xlib();
  WorkArea result{0, 0, x.displayWidth(display, 0), x.displayHeight(display, 0)};
  const XAtom workArea = x.internAtom(display, "_NET_WORKAREA", 1);
  if (workArea != 0) {
    XAtom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status = x.getWindowProperty(display, x.defaultRootWindow(display), workArea, 0, 4, 0,
                                           kAnyPropertyType, &type, &format, &count, &remaining, &data);
    if (status == kSuccess && data && format == 32 && count >= 4) {
      // 32-bit properties arrive as longs.
      const auto* values = reinterpret_cast<const long*>(data);
      result = WorkArea{static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]),
                        static_cast<int32_t>(values[0] + values[2]), static_cast<int32_t>(values[1] + values[3])};
    }
    if (data) x.freeMemory(data);
  }
  *area = result;
  return true;
}

std::vector<std::string> displayDeviceNames() {
  Connection connection;
  Display* display = connection.get();
  if (!display) return {};
  const XLibrary& x = xlib();
  std::string name = x.displayString(display) ? x.displayString(display) : ":0";
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && name.find(':') < dot) name.resize(dot);
  std::vector<std::string> names;
  for (int screen = 0; screen < x.screenCount(display); ++screen) names.push_back(name + "." + std::to_string(screen));
  return names;
}

}  // namespace quarix::platform
