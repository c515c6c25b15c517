// Other programs' windows through the X server, on a connection of our own
// so the window thread's connection is never shared. The X libraries are
// loaded on first use; without them, or without a server, no windows exist.
#include "platform/process_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <mutex>

#include "platform/dynamic_library.h"
#include "platform/linux/virtual_keys.h"

namespace quarix::platform {

namespace {

// Entry points of the X libraries, typed from the headers but looked up at run time. They may be
// called only once loaded is true; fakeKeyEvent needs its own null check, because it can be
// missing while the rest is present.
struct XLibrary {
  decltype(&XOpenDisplay) openDisplay = nullptr;
  decltype(&XDefaultRootWindow) defaultRootWindow = nullptr;
  decltype(&XDefaultScreen) defaultScreen = nullptr;
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getWindowProperty = nullptr;
  decltype(&XQueryTree) queryTree = nullptr;
  decltype(&XFree) freeMemory = nullptr;
  decltype(&XSendEvent) sendEvent = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XIconifyWindow) iconifyWindow = nullptr;
  decltype(&XMapRaised) mapRaised = nullptr;
  decltype(&XSetInputFocus) setInputFocus = nullptr;
  decltype(&XKeysymToKeycode) keysymToKeycode = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
  // XTestFakeKeyEvent, from its own library.
  int (*fakeKeyEvent)(Display*, unsigned int, Bool, unsigned long) = nullptr;
  bool loaded = false;
};

const XLibrary& xlib() {
  return bindOnce<XLibrary>("libX11.so.6", [](const DynamicLibrary& so, XLibrary& x) {
    // The chain stops at the first missing entry, so a false result can leave later pointers null.
    const bool bound = so.bind("XOpenDisplay", &x.openDisplay) && so.bind("XDefaultRootWindow", &x.defaultRootWindow) &&
                       so.bind("XDefaultScreen", &x.defaultScreen) && so.bind("XInternAtom", &x.internAtom) &&
                       so.bind("XGetWindowProperty", &x.getWindowProperty) && so.bind("XQueryTree", &x.queryTree) &&
                       so.bind("XFree", &x.freeMemory) && so.bind("XSendEvent", &x.sendEvent) &&
                       so.bind("XSync", &x.sync) && so.bind("XIconifyWindow", &x.iconifyWindow) &&
                       so.bind("XMapRaised", &x.mapRaised) && so.bind("XSetInputFocus", &x.setInputFocus) &&
                       so.bind("XKeysymToKeycode", &x.keysymToKeycode) &&
                       so.bind("XSetErrorHandler", &x.setErrorHandler);
    // XTest is optional: without it key_press sends nothing.
    const DynamicLibrary test("libXtst.so.6");
    if (test.loaded()) test.bind("XTestFakeKeyEvent", &x.fakeKeyEvent);
    return bound;
  });
}

// Windows of other programs come and go under us: errors about our own
// connection are expected and ignored, any other goes to whoever handled
// them before.
Display* ownDisplay = nullptr;
// Filled by connect with the handler it replaces. Both variables sit at file scope because an X
// error handler receives no context pointer of ours.
XErrorHandler previousHandler = nullptr;

// Xlib has one error handler for the whole process, so this one also sees errors of other
// connections and must pass them on. Without it, a window that vanishes between two calls would
// reach Xlib's default handler, which ends the process.
int ignoreOwnErrors(Display* display, XErrorEvent* error) {
  if (display == ownDisplay || previousHandler == nullptr) return 0;
  return previousHandler(display, error);
}

// One 32-bit-format property read whole (at most `longest` items).
class Property {
public:
  // A missing property, a failed request or another item format all end as size 0, so callers test
  // size() before they call at(). The server reports format 0 for a property that does not exist.
  Property(Display* display, Window window, Atom name, long longest) {
    Atom type = 0;
    int format = 0;
    unsigned long remaining = 0;
    if (xlib().getWindowProperty(display, window, name, 0, longest, False, AnyPropertyType, &type, &format, &count_,
                                 &remaining, &data_) != Success || format != 32) {
      count_ = 0;
    }
  }
  ~Property() {
    // Xlib allocated the data, so XFree must release it, also when the format was refused and the
    // count set to 0.
    if (data_) xlib().freeMemory(data_);
  }
  // A copy would free the same data twice.
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;
  // 32-bit items arrive as longs.
  unsigned long size() const { return count_; }
  // The index must be below size(); nothing is checked here.
  long at(unsigned long i) const { return reinterpret_cast<const long*>(data_)[i]; }

private:
  unsigned char* data_ = nullptr;
  unsigned long count_ = 0;
};

// Each public method takes the lock and then calls connect, which opens the connection on first
// need. The private helpers expect the lock to be held already and must not take it, as the mutex
// is not recursive. Window ids are only numbers: the window may be gone by the time a request
// arrives, which the error handler absorbs.
class XProcessWindows final : public ProcessWindows {
public:
  std::vector<uint32_t> windowsOf(int32_t pid) override {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<uint32_t> found;
    if (pid <= 0 || !connect()) return found;
    for (Window window : topLevelWindows()) {
      Property owner(display_, window, atoms_.pid, 1);
      // Windows that carry no process id have size 0 and are passed over.
      if (owner.size() == 1 && owner.at(0) == pid) found.push_back(static_cast<uint32_t>(window));
    }
    return found;
  }

  bool isMinimized(uint32_t window) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (window == 0 || !connect()) return false;
    // WM_STATE holds the state first and the icon window second. A window without the property
    // counts as not minimized.
    Property state(display_, window, atoms_.wmState, 2);
    return state.size() >= 1 && state.at(0) == IconicState;
  }

  bool requestClose(uint32_t window) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (window == 0 || !connect()) return false;
    // This asks the program to close its window, as a click on the close button does. The program
    // may still prompt the user or refuse, so true does not mean that the window is gone.
    return sendMessage(window, window, atoms_.protocols, {static_cast<long>(atoms_.deleteWindow), CurrentTime});
  }

  bool show(uint32_t window, WindowShow how) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (window == 0 || !connect()) return false;
    const XLibrary& x = xlib();
    constexpr long kRemove = 0, kAdd = 1;
    const Window root = x.defaultRootWindow(display_);
    switch (how) {
      case WindowShow::minimized:
        // Iconifying is a request to the window manager of a screen, hence the screen number.
        x.iconifyWindow(display_, window, x.defaultScreen(display_));
        break;
      case WindowShow::restored:
        // Both maximized states go in one message, so the window manager can change them together.
        // Mapping then brings back a minimized window.
        sendMessage(root, window, atoms_.state,
                    {kRemove, static_cast<long>(atoms_.maximizedVert), static_cast<long>(atoms_.maximizedHorz)});
        x.mapRaised(display_, window);
        break;
      case WindowShow::maximized:
        // Mapped first, because the state message is meant for a window that is already mapped.
        x.mapRaised(display_, window);
        sendMessage(root, window, atoms_.state,
                    {kAdd, static_cast<long>(atoms_.maximizedVert), static_cast<long>(atoms_.maximizedHorz)});
        break;
    }
    // Sends the buffered requests and waits until the server has handled them. Without it they
    // could sit in the output buffer until the next call. True means the requests went out, not
    // that the window manager followed them.
    x.sync(display_, False);
    return true;
  }

  // Fake key events go to the window with the input focus, not to a named one, so a given window
  // is raised and focused first. Window 0 leaves the focus alone. For example, key 0x43 with
  // modifier 0x11 sends Control down, C down, C up, Control up.
  bool pressKey(uint32_t window, int32_t key, int32_t modifier) override {
    std::lock_guard<std::mutex> guard(lock_);
    const XLibrary& x = xlib();
    if (!connect() || x.fakeKeyEvent == nullptr) return false;
    const KeyCode keyCode = codeOf(key);
    // The current keyboard layout has no key for it, or the code has no key symbol; nothing has
    // been sent or focused yet.
    if (keyCode == 0) return false;
    const KeyCode modifierCode = modifier > 0 ? codeOf(modifier) : 0;
    if (window != 0) {
      x.mapRaised(display_, window);
      x.setInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    if (modifierCode != 0) x.fakeKeyEvent(display_, modifierCode, True, CurrentTime);
    x.fakeKeyEvent(display_, keyCode, True, CurrentTime);
    x.fakeKeyEvent(display_, keyCode, False, CurrentTime);
    // The modifier is released last and must be released, or the server would go on treating it as
    // held down.
    if (modifierCode != 0) x.fakeKeyEvent(display_, modifierCode, False, CurrentTime);
    x.sync(display_, False);
    return true;
  }

private:
  struct Atoms {
    Atom pid = 0, wmState = 0, clientList = 0, protocols = 0, deleteWindow = 0;
    Atom state = 0, maximizedVert = 0, maximizedHorz = 0;
  };

  // Opens the connection once and keeps it. A failed attempt stores nothing, so the next call
  // tries again. Only after true may display_ and atoms_ be used.
  bool connect() {
    if (display_) return true;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    const XLibrary& x = xlib();
    if (!x.loaded) return false;
    display_ = x.openDisplay(nullptr);
    if (!display_) return false;
    // Set before the handler is installed, so that the handler can already tell our connection
    // from others.
    ownDisplay = display_;
    previousHandler = x.setErrorHandler(ignoreOwnErrors);
    // False makes the server create a name it does not know yet, so the ids are usable even when
    // no window manager has defined them.
    atoms_.pid = x.internAtom(display_, "_NET_WM_PID", False);
    atoms_.wmState = x.internAtom(display_, "WM_STATE", False);
    atoms_.clientList = x.internAtom(display_, "_NET_CLIENT_LIST", False);
    atoms_.protocols = x.internAtom(display_, "WM_PROTOCOLS", False);
    atoms_.deleteWindow = x.internAtom(display_, "WM_DELETE_WINDOW", False);
    atoms_.state = x.internAtom(display_, "_NET_WM_STATE", False);
    atoms_.maximizedVert = x.internAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    atoms_.maximizedHorz = x.internAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    return true;
  }

  // The window manager's client list when it keeps one; else the root's
  // children and their children (the clients inside frames).
  std::vector<Window> topLevelWindows() {
    const XLibrary& x = xlib();
    const Window root = x.defaultRootWindow(display_);
    std::vector<Window> windows;
    {
      // The inner block frees the property before the slower tree walk begins. The last argument
      // caps the list at 4096 windows.
      Property clients(display_, root, atoms_.clientList, 4096);
      for (unsigned long i = 0; i < clients.size(); ++i) windows.push_back(static_cast<Window>(clients.at(i)));
    }
    if (!windows.empty()) return windows;
    const std::vector<Window> top = childrenOf(root);
    for (Window window : top) {
      // Both levels are listed because a window manager may wrap a client in a frame of its own;
      // frames without a process id drop out in windowsOf.
      windows.push_back(window);
      for (Window inner : childrenOf(window)) windows.push_back(inner);
    }
    return windows;
  }

  std::vector<Window> childrenOf(Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    // Fails when the window has vanished since it was listed, and then counts as having no
    // children.
    if (!xlib().queryTree(display_, window, &root, &parent, &children, &count)) return result;
    result.assign(children, children + count);
    if (children) xlib().freeMemory(children);
    return result;
  }

  // At most five values fit into a message of format 32.
  bool sendMessage(Window to, Window about, Atom type, std::initializer_list<long> values) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (long value : values) event.xclient.data.l[i++] = value;
    // With no mask the event goes to the client that created the window. Messages to the root need
    // the substructure masks, since that is what the window manager listens for.
    const long mask = to == about ? NoEventMask : (SubstructureRedirectMask | SubstructureNotifyMask);
    const Status sent = xlib().sendEvent(display_, to, False, mask, &event);
    xlib().sync(display_, False);
    return sent != 0;
  }

  KeyCode codeOf(int32_t virtualKey) {
    const unsigned long keysym = keysymOfVirtualKey(virtualKey);
    // Code 0 means no key, from either lookup.
    return keysym == 0 ? 0 : xlib().keysymToKeycode(display_, keysym);
  }

  std::mutex lock_;
  Display* display_ = nullptr;
  Atoms atoms_;
};

}  // namespace

// One shared object, so all callers use the same connection and lock.
ProcessWindows& systemProcessWindows() {
  static XProcessWindows service;
  return service;
}

}  // namespace quarix::platform
