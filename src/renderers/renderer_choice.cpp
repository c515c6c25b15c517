/*
 * Turns an option text into a renderer kind, then a kind into a renderer object. Every kind that
 * yields a renderer ends in makeOpenGL; the Direct3D kinds only add log lines and a brief change
 * of their own flag on the way.
 */
#include "renderers/renderer_choice.h"

#include <strings.h>

#include <array>
#include <string>

#include "renderers/direct3d_unavailable.h"
#include "renderers/opengl/opengl_renderer.h"
#include "support/log.h"

namespace quarix {

namespace {

struct KindName {
  const char* name;
  RendererKind kind;
};

constexpr std::array<KindName, 8> kKindNames = {{
    {"null", RendererKind::Windowless},
    {"none", RendererKind::Windowless},
    {"auto", RendererKind::Auto},
    {"opengl", RendererKind::OpenGL},
    {"dx9", RendererKind::DirectX9},
    {"directx9", RendererKind::DirectX9},
    {"dx10", RendererKind::DirectX10},
    {"directx10", RendererKind::DirectX10},
}};

// Raises only its own flag and leaves the others as they are, so a caller falling back from
// another kind must clear that kind's flag first.
std::unique_ptr<Renderer> makeOpenGL(WindowManager& windowManager, RendererSwitches& switches, RendererFlags& flags) {
  flags.opengl = true;
  return std::make_unique<OpenGLRenderer>(&windowManager, switches);
}

}  // namespace

RendererKind rendererKindOf(std::string_view option) {
  // strcasecmp needs a terminating zero, which a string_view does not guarantee, hence the copy.
  // Only whole names match: "DX9" gives DirectX9, while "dx" or an empty option gives Unknown.
  const std::string text(option);
  for (const KindName& entry : kKindNames)
    if (strcasecmp(text.c_str(), entry.name) == 0) return entry.kind;
  return RendererKind::Unknown;
}

std::unique_ptr<Renderer> createRenderer(RendererKind kind, WindowManager& windowManager, RendererSwitches& switches,
                                         RendererFlags& flags) {
  switch (kind) {
    case RendererKind::Auto:
    case RendererKind::OpenGL:
      return makeOpenGL(windowManager, switches, flags);
    case RendererKind::DirectX9:
      // The Direct3D 9 library cannot be loaded: its construction fails
      // there, and the window is drawn with OpenGL instead.
      flags.directx9 = true;
      logPrintf(kLogError, "%s", "Unable to load d3d9.dll.");
      // Lowered before the fallback, so the caller finds opengl true and directx9 false.
      flags.directx9 = false;
      return makeOpenGL(windowManager, switches, flags);
    case RendererKind::DirectX10:
      flags.directx10 = true;
      logPrintf(kLogInfo, "%s", "Renderer fixed to DirectX10.");
      logPrintf(kLogError, "%s", "Unable to load d3d10.dll.");
      flags.directx10 = false;
      logPrintf(kLogError, "%s", "DirectX10 Failed to load");
      return makeOpenGL(windowManager, switches, flags);
    case RendererKind::Windowless:
    case RendererKind::Unknown:
      return nullptr;
  }
  // Reached only by a value outside the listed kinds.
  return nullptr;
}

}  // namespace quarix
