#pragma once
// The host's side of the renderers: the program settings they read (TUNING
// and SYSTEM members, the intern table) and the making of the renderer for a
// windowed load, installed in the service registry and the context.

namespace quarix {

class QuarixContext;
class Renderer;
class WindowManager;

// Installs the renderer environment that reads the context's records.
void installRendererEnvironment(QuarixContext& context);

// Makes the renderer the "renderer" option asks for on the window manager,
// sets "_opengl" (the Direct3D values fall back to it, logging why), and
// installs it as the context's renderer. Null for a windowless option.
Renderer* makeWindowRenderer(QuarixContext& context, WindowManager& windowManager);

}  // namespace quarix
