#pragma once
// The renderer the "renderer" option asks for. OpenGL is the only back end
// that exists here: "auto" picks it, and "dx9"/"dx10" log their load
// failures and fall back to it.

#include <memory>
#include <string_view>

namespace quarix {

class Renderer;
class WindowManager;

enum class RendererKind {
  Windowless,  // "null" or "none": no window, no renderer
  Auto,
  OpenGL,
  DirectX9,
  DirectX10,
  Unknown,
};

// The kind of an option value, compared ignoring case.
RendererKind rendererKindOf(std::string_view option);

// The platform flags the choice sets ("_opengl", "_directx9", "_directx10").
struct RendererFlags {
  bool opengl = false;
  bool directx9 = false;
  bool directx10 = false;
};

// The command-line switches the OpenGL renderer honours. It may clear them
// when the platform cannot serve them.
struct RendererSwitches {
  bool vsync = false;
  bool fsaa = false;
};

// Makes the renderer of a windowed kind for the window manager and sets the
// flags; null for Windowless and Unknown.
std::unique_ptr<Renderer> createRenderer(RendererKind kind, WindowManager& windowManager, RendererSwitches& switches,
                                         RendererFlags& flags);

}  // namespace quarix
