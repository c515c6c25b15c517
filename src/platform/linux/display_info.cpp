// The X server's answers. The X library is loaded on first use; without it,
// or without a server, the results are empty.
#include "platform/display_info.h"

#include <cstdlib>
#include <mutex>

#include "platform/dynamic_library.h"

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

// The && chain stops at the first name that cannot be bound, so the binder reports success only
// when all ten pointers are set.
const XLibrary& xlib() {
  return bindOnce<XLibrary>("libX11.so.6", [](const DynamicLibrary& so, XLibrary& x) {
    return so.bind("XOpenDisplay", &x.openDisplay) && so.bind("XCloseDisplay", &x.closeDisplay) &&
           so.bind("XDefaultRootWindow", &x.defaultRootWindow) && so.bind("XInternAtom", &x.internAtom) &&
           so.bind("XGetWindowProperty", &x.getWindowProperty) && so.bind("XFree", &x.freeMemory) &&
           so.bind("XScreenCount", &x.screenCount) && so.bind("XDisplayWidth", &x.displayWidth) &&
           so.bind("XDisplayHeight", &x.displayHeight) && so.bind("XDisplayString", &x.displayString);
  });
}

// An open connection for the length of one query.
class Connection {
public:
  // Without DISPLAY no server can be reached: the library is not even
  // loaded (loading it and the libraries it needs costs a windowless start
  // about a millisecond).
  Connection() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return;
    const XLibrary& x = xlib();
    // A null name makes XOpenDisplay read DISPLAY itself. It returns null when no connection can
    // be made, so callers must test get() before any other Xlib call.
    if (x.loaded) display_ = x.openDisplay(nullptr);
  }
  ~Connection() {
    // A non-null display_ implies the library was loaded, so closeDisplay is bound here.
    if (display_) xlib().closeDisplay(display_);
  }
  // A copy would close the same connection twice.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }

private:
  Display* display_ = nullptr;
};

constexpr XAtom kAnyPropertyType = 0;
constexpr int kSuccess = 0;

// Starts from the full size of screen 0 and replaces it only when the window manager's property
// reads back well formed.
bool queryWorkArea(WorkArea* area) {
  Connection connection;
  Display* display = connection.get();
  if (!display) return false;
  const XLibrary& x = xlib();
  WorkArea result{0, 0, x.displayWidth(display, 0), x.displayHeight(display, 0)};
  // The final 1 asks only for an existing atom: if no client has ever interned the name the result
  // is 0, and the full screen stands.
  const XAtom workArea = x.internAtom(display, "_NET_WORKAREA", 1);
  if (workArea != 0) {
    XAtom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Offset 0 and length 4 count 32-bit units, so this asks for the first four values: left, top,
    // width and height.
    const int status = x.getWindowProperty(display, x.defaultRootWindow(display), workArea, 0, 4, 0,
                                           kAnyPropertyType, &type, &format, &count, &remaining, &data);
    // The status alone is not enough: a property missing from the root window also reports
    // success, but with format 0 and no items.
    if (status == kSuccess && data && format == 32 && count >= 4) {
      // 32-bit properties arrive as longs.
      const auto* values = reinterpret_cast<const long*>(data);
      // Width and height become edges: 0, 27, 1920, 1053 gives right 1920 and bottom 1080.
      result = WorkArea{static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]),
                        static_cast<int32_t>(values[0] + values[2]), static_cast<int32_t>(values[1] + values[3])};
    }
    // Released even when the checks above reject it, since Xlib allocates a buffer for an empty
    // property too.
    if (data) x.freeMemory(data);
  }
  *area = result;
  return true;
}

std::vector<std::string> queryScreenNames() {
  Connection connection;
  Display* display = connection.get();
  if (!display) return {};
  const XLibrary& x = xlib();
  std::string name = x.displayString(display) ? x.displayString(display) : ":0";
  const size_t dot = name.rfind('.');
  // Only a dot after the colon starts a screen number: ":0.1" is cut to ":0", while "a.b:0" stays
  // whole because its dot belongs to the host.
  if (dot != std::string::npos && name.find(':') < dot) name.resize(dot);
  std::vector<std::string> names;
  // With two screens, ":0" yields ":0.0" and ":0.1".
  for (int screen = 0; screen < x.screenCount(display); ++screen) names.push_back(name + "." + std::to_string(screen));
  return names;
}

class XDisplayInfo final : public DisplayInfo {
public:
  bool readWorkArea(WorkArea* area) override { return queryWorkArea(area); }
  std::vector<std::string> displayDeviceNames() override { return queryScreenNames(); }
};

}  // namespace

// The static is built on the first call, and the object keeps no state: each query opens and
// closes its own connection.
DisplayInfo& systemDisplayInfo() {
  static XDisplayInfo service;
  return service;
}

}  // namespace quarix::platform
