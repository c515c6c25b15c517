#pragma once
// The layer side of drawing into a texture: which tree a texture_2d's
// render_from draws, and the walk itself. The texture classes set their
// render target and begin the frame around it.

#include <cstdint>

#include "script/record_layouts.h"

namespace quarix {

using ScriptObject = ObjectHeaderLayout;

// Walks the object's subtree with drawing on, the object and its topmost 2-D
// descendants placed at the origin. -1 (logged) without an object or when the
// object belongs to no layer; 0 otherwise.
int32_t renderToTexture2d(const ScriptObject* object);

// Installs the service through which render_from reaches the layers; run
// once at start-up.
void installTextureTreeDrawer();

}  // namespace quarix
