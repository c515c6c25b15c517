#include "window/x11/x11_errors.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <X11/Xlib.h>

#include "support/log.h"

namespace quarix {
namespace {

// The status of a start whose window could not be made.
constexpr int kNoWindowStatus = 255;

thread_local X11ErrorTrap* activeTrap = nullptr;
thread_local bool creatingWindow = false;
XIOErrorHandler previousConnectionHandler = nullptr;

X11Error describe(Display* display, const XErrorEvent& event) {
  X11Error error;
  error.code = event.error_code;
  error.request = event.request_code;
  error.serial = event.serial;
  char text[128] = {};
  XGetErrorText(display, event.error_code, text, sizeof(text) - 1);
  error.text = text;
  return error;
}

// Xlib's own handler ends the process on any protocol error; a request
// that fails (focus on a window being unmapped, a property of a window
// that just went) is logged and the engine goes on.
int logXError(Display* display, XErrorEvent* event) {
  const X11Error error = describe(display, *event);
  if (X11ErrorTrap::take(display, error)) return 0;
  logPrintf(kLogWarning, "X error %d (%s) on request %d ignored.", error.code, error.text.c_str(), error.request);
  return 0;
}

// Xlib ends the process when the server goes away; the log says so first.
int onConnectionLost(Display* display) {
  const int error = errno;
  const char* name = DisplayString(display);
  if (error != 0) {
    logPrintf(kLogError, "the connection to X server \"%s\" was lost (error %d: %s).", name, error,
              std::strerror(error));
  } else {
    logPrintf(kLogError, "the connection to X server \"%s\" was lost.", name);
  }
  if (creatingWindow) {
    logPrintf(kLogFatal, "%s", "couldn't create window.");
    // Nothing may touch the dead connection again: no exit handlers.
    _exit(kNoWindowStatus);
  }
  if (previousConnectionHandler != nullptr) previousConnectionHandler(display);
  _exit(1);
}

}  // namespace

void installX11ErrorHandlers() {
  static const bool installed = [] {
    XSetErrorHandler(logXError);
    previousConnectionHandler = XSetIOErrorHandler(onConnectionLost);
    return true;
  }();
  (void)installed;
}

void logOpenDisplayFailure(int error) {
  const char* name = XDisplayName(nullptr);
  if (name == nullptr || *name == '\0') {
    logPrintf(kLogError, "%s", "XOpenDisplay failed: DISPLAY is not set.");
  } else if (error != 0) {
    logPrintf(kLogError, "XOpenDisplay failed on display \"%s\" with error %d: %s.", name, error,
              std::strerror(error));
  } else {
    logPrintf(kLogError, "XOpenDisplay failed on display \"%s\": not a display name, or the server refused.", name);
  }
}

X11ErrorTrap::X11ErrorTrap(Display* display)
    : display_(display), firstSerial_(NextRequest(display)), outer_(activeTrap) {
  activeTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() { activeTrap = outer_; }

unsigned long X11ErrorTrap::nextSerial() const { return NextRequest(display_); }

std::optional<X11Error> X11ErrorTrap::sync() {
  XSync(display_, False);
  return first_;
}

bool X11ErrorTrap::take(Display* display, const X11Error& error) {
  X11ErrorTrap* trap = activeTrap;
  if (trap == nullptr || trap->display_ != display || error.serial < trap->firstSerial_) return false;
  if (!trap->first_) trap->first_ = error;
  return true;
}

X11WindowCreation::X11WindowCreation() : outer_(creatingWindow) { creatingWindow = true; }

X11WindowCreation::~X11WindowCreation() { creatingWindow = outer_; }

}  // namespace quarix
