#pragma once
// The host's side of the window: the main loop's per-layer steps, the
// routing of window events onto the root layers, the WINDOW and SYSTEM
// members the window code keeps current, and opening the window for a
// windowed load.

namespace quarix {

class WindowManager;

// Installs the main-loop and routing hosts in the service registry, once.
void installWindowHosts();

// Opens the window from the WINDOW record (position, size, decorations),
// applies SYSTEM's fullscreen, vsync and fsaa and WINDOW's title and
// state, and installs it as the process's window manager. Null (after the
// window code's log line) when no window could be made.
WindowManager* openWindow();

}  // namespace quarix
