#pragma once
// What the X server reports back: the errors of requests, which arrive some
// time after the call that caused them, and the end of the connection.
// Errors are logged and the engine goes on, except where making the window
// asks for them (X11ErrorTrap) so that a failure can name its cause.

#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace quarix {

// Installs the process's X error and connection-loss handlers, once.
void installX11ErrorHandlers();

// Logs why XOpenDisplay gave no display; `error` is errno just after it.
void logOpenDisplayFailure(int error);

// One error the server reported for a request.
struct X11Error {
  int code = 0;
  int request = 0;  // major opcode
  unsigned long serial = 0;
  std::string text;  // the library's name for the code
};

// While it lives, the errors of the requests this thread makes on `display`
// are kept here instead of logged.
class X11ErrorTrap {
public:
  explicit X11ErrorTrap(Display* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // The serial of the next request: it tells which call an error is for.
  unsigned long nextSerial() const;
  // Waits until the server has answered every request made so far (XSync)
  // and returns the first error of one made since the trap was set.
  std::optional<X11Error> sync();

  // For the error handler: true when a trap of this thread took the error.
  static bool take(Display* display, const X11Error& error);

private:
  Display* display_;
  unsigned long firstSerial_;
  std::optional<X11Error> first_;
  X11ErrorTrap* outer_;
};

// Marks the window being made on this thread: a connection lost meanwhile
// ends the start as a failed window creation, with its reason.
class X11WindowCreation {
public:
  X11WindowCreation();
  ~X11WindowCreation();
  X11WindowCreation(const X11WindowCreation&) = delete;
  X11WindowCreation& operator=(const X11WindowCreation&) = delete;

private:
  bool outer_;
};

}  // namespace quarix
