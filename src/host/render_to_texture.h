#pragma once
// The layer side of drawing an object into a texture: the texture classes
// set their render target and begin the frame, call this, then end it.

#include <cstdint>

#include "script/record_layouts.h"

namespace quarix {

using ScriptObject = ObjectHeaderLayout;

// Walks the object's subtree with drawing on, the object and its topmost 2-D
// descendants placed at the origin. -1 (logged) without an object or when the
// object belongs to no layer; 0 otherwise.
int32_t renderToTexture2d(const ScriptObject* object);

}  // namespace quarix
