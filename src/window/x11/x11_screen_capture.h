#pragma once
// Screen capture on the X display in DISPLAY, over a connection of its own.

namespace quarix {

// Installs the X11 capture in the service registry.
void installX11ScreenCapture();

}  // namespace quarix
