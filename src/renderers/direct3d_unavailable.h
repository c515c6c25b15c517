#pragma once
// Direct3D 9 and 10 do not exist on this platform. Their option values are
// accepted and fall back to OpenGL; these are the answers and log texts that
// stand where their libraries would be loaded. (decoration_transparent,
// which needs Direct3D 10, is cleared by the window: clearUnsupportedDecorations.)

#include <cstdint>

namespace quarix {

// Logs "Unable to load d3d10.dll." at level 1 and answers false.
bool isDirectX10Available();

}  // namespace quarix
