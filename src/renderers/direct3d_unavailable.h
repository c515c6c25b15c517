#pragma once
// Direct3D 9 and 10 do not exist on this platform. Their option values are
// accepted and fall back to OpenGL; these are the answers and log texts that
// stand where their libraries would be loaded.

#include <cstdint>

namespace quarix {

// Logs "Unable to load d3d10.dll." at level 1 and answers false.
bool isDirectX10Available();

// The window decoration bit that asks for glass over the whole window.
inline constexpr int32_t kDecorationTransparent = 8;

// Decorations without decoration_transparent (logged when it was asked
// for): it needs Direct3D 10 with desktop composition.
int32_t clearUnsupportedDecorations(int32_t decorations);

}  // namespace quarix
