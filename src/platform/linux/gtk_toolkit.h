#pragma once
// GTK 3, loaded on first use so that a run that never shows a dialog, menu
// or web page does not pay for the toolkit. GTK is told not to touch the
// process's locale (numbers must keep their '.'), speaks X11 only, as the
// engine's window does, and is started once it finds a display. It then
// belongs to the thread that started it, which shows the dialogs and menus
// (waiting in the toolkit's own loop until the user answers) and runs the
// pages; the main loop runs the toolkit's pending work each turn
// (platform/toolkit_loop.h).

#include <mutex>

namespace quarix::platform {

// Loads and starts the toolkit the first time; false when it is missing or
// finds no display.
bool gtkStarted();

// The same, and false on a thread other than the one that started it; `why`
// receives the reason it is not usable.
bool gtkStartedHere(const char** why);

// Held while the toolkit runs a dialog or menu: it is not to be entered
// from two threads.
std::mutex& gtkLock();

}  // namespace quarix::platform
