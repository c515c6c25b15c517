// A windowed program for the process class's cases: shows one window that
// names its owner's pid, writes $QUARIX_PROBE_DIR/<pid>.ready once mapped,
// appends each key it is sent to <pid>.keys, and ends when asked to close.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
  const char* folder = std::getenv("QUARIX_PROBE_DIR");
  Display* display = XOpenDisplay(nullptr);
  if (folder == nullptr || display == nullptr) return 2;
  const std::string base = std::string(folder) + "/" + std::to_string(::getpid());
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0xFFFFFF);
  const long pid = ::getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XStoreName(display, window, "process probe");
  XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      if (FILE* ready = std::fopen((base + ".ready").c_str(), "w")) std::fclose(ready);
    } else if (event.type == KeyPress) {
      char text[16] = {};
      KeySym keysym = 0;
      XLookupString(&event.xkey, text, sizeof text - 1, &keysym, nullptr);
      if (FILE* keys = std::fopen((base + ".keys").c_str(), "a")) {
        std::fprintf(keys, "%s", text);
        std::fclose(keys);
      }
    } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
      XCloseDisplay(display);
      return 0;
    }
  }
}
