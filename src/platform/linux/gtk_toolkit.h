#pragma once
// GTK 3, loaded on first use so that a run that never shows a dialog or
// menu does not pay for the toolkit. GTK is told not to touch the process's
// locale (numbers must keep their '.'), speaks X11 only, as the engine's
// window does, and is started once it finds a display. It then belongs to
// the thread that shows the dialogs and menus, which waits in the toolkit's
// own loop until the user answers.

#include <mutex>

namespace quarix::platform {

// Loads and starts the toolkit the first time; false when it is missing or
// finds no display.
bool gtkStarted();

// Held while the toolkit runs a dialog or menu: it is not to be entered
// from two threads.
std::mutex& gtkLock();

}  // namespace quarix::platform
