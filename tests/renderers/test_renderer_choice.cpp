// The "renderer" option: which kind each value names, and the Direct3D
// values' fallback to OpenGL with their texts. No display is needed: a
// window manager without a window makes the OpenGL renderer give up at once.
#include <gtest/gtest.h>

#include "log_capture.h"
#include "renderers/direct3d_unavailable.h"
#include "window/window_manager.h"
#include "renderers/renderer.h"
#include "renderers/renderer_choice.h"
#include "renderers/shader.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

TEST(RendererChoice, OptionValuesIgnoringCase) {
  const struct {
    const char* option;
    RendererKind kind;
  } rows[] = {
      {"null", RendererKind::Windowless}, {"NONE", RendererKind::Windowless}, {"AUTO", RendererKind::Auto},
      {"OpenGL", RendererKind::OpenGL},   {"dx9", RendererKind::DirectX9},    {"DirectX9", RendererKind::DirectX9},
      {"dx10", RendererKind::DirectX10},  {"directx10", RendererKind::DirectX10},
      {"vulkan", RendererKind::Unknown},  {"", RendererKind::Unknown},
  };
  for (const auto& row : rows) EXPECT_EQ(rendererKindOf(row.option), row.kind) << row.option;
}

struct FallbackCase {
  RendererKind kind;
  // Compared with the whole captured text, so an extra, missing or reordered line fails the case.
  const char* expectedLog;  // lines in order
};

TEST(RendererChoice, EveryWindowedKindEndsWithOpenGL) {
  const FallbackCase cases[] = {
      {RendererKind::Auto, "error: unable to create a OpenGL device context.\n"},
      {RendererKind::OpenGL, "error: unable to create a OpenGL device context.\n"},
      {RendererKind::DirectX9, "error: Unable to load d3d9.dll.\nerror: unable to create a OpenGL device context.\n"},
      {RendererKind::DirectX10,
       "info: Renderer fixed to DirectX10.\nerror: Unable to load d3d10.dll.\nerror: DirectX10 Failed to load\n"
       "error: unable to create a OpenGL device context.\n"},
  };
  for (const FallbackCase& c : cases) {
    // A fresh capture for each case, made before createRenderer runs, keeps one kind's messages
    // out of the next comparison.
    LogCapture log;
    WindowManager window(0, 0, 64, 64, 0);  // no X window: OpenGL stops at its first step
    RendererSwitches switches;
    RendererFlags flags;
    // The unique_ptr owns the renderer while the window holds a plain pointer to it. Being
    // declared later, the renderer is destroyed before the window.
    std::unique_ptr<Renderer> renderer = createRenderer(c.kind, window, switches, flags);
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(flags.opengl);
    // The flags describe the renderer that was made, not the one requested: asking for DirectX9
    // still ends with only opengl set.
    EXPECT_FALSE(flags.directx9);
    EXPECT_FALSE(flags.directx10);
    EXPECT_EQ(window.renderer, renderer.get());
    EXPECT_FALSE(renderer->isReady());
    EXPECT_EQ(renderer->beginFrame(), -1) << "nothing is drawn without a context";
    EXPECT_EQ(renderer->textureCreate(4, 0, 2, 2), nullptr);
    EXPECT_EQ(log.text(), c.expectedLog);
  }
}

TEST(RendererChoice, WindowlessAndUnknownMakeNoRenderer) {
  WindowManager window(0, 0, 64, 64, 0);
  RendererSwitches switches;
  RendererFlags flags;
  // These two kinds do not take the OpenGL fallback, so the flag checked below stays unset.
  EXPECT_EQ(createRenderer(RendererKind::Windowless, window, switches, flags), nullptr);
  EXPECT_EQ(createRenderer(RendererKind::Unknown, window, switches, flags), nullptr);
  EXPECT_FALSE(flags.opengl);
}

TEST(Direct3DUnavailable, AvailabilityAndGlass) {
  LogCapture log;
  EXPECT_FALSE(isDirectX10Available());
  // 8 | 1 is 9; the 8 bit is cleared and 1 remains. The second call has nothing to clear and adds
  // no log line, hence the single info line expected.
  EXPECT_EQ(clearUnsupportedDecorations(8 | 1), 1);
  EXPECT_EQ(clearUnsupportedDecorations(1), 1);
  EXPECT_EQ(log.text(), "error: Unable to load d3d10.dll.\ninfo: Clearing decoration_transparent, not supported.\n");
}

TEST(ShaderSources, OnlyADifferentTextMarksAChange) {
  NullShader shader;
  shader.setVertexSource("void main() {}");
  EXPECT_TRUE(shader.vertexSourceChanged);
  // Reset by hand, since setting the source only raises the flag; otherwise the repeated text
  // could not be told from the first.
  shader.vertexSourceChanged = false;
  shader.setVertexSource("void main() {}");
  EXPECT_FALSE(shader.vertexSourceChanged) << "same text twice";
  shader.setFragmentSource("x");
  EXPECT_TRUE(shader.fragmentSourceChanged);
  EXPECT_FALSE(shader.vertexSourceChanged);
}

}  // namespace
}  // namespace quarix
