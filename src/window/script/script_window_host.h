#pragma once
// Connects the runtime natives' window needs (focus, clipboard) to the
// window manager once a window exists.

namespace quarix {

void installScriptWindowHost();

}  // namespace quarix
