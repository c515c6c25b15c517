#pragma once
// A small X window of the tests' own standing in for the window manager, an
// OpenGL renderer drawing into it, and helpers to draw known scenes and read
// pixels back from the back buffer.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "log_capture.h"
#include "renderers/opengl/opengl_renderer.h"
#include "renderers/renderer_environment.h"
#include "scene3d/mesh_components.h"
#include "window/window_manager.h"

namespace quarix {

// A plain X window; made again with another visual when the renderer asks.
class TestWindow : public WindowManager {
public:
  TestWindow(int32_t clientWidth, int32_t clientHeight);
  ~TestWindow() override;
  bool opened() const { return display_ != nullptr && window_ != 0; }
  NativeSurface nativeSurface() const override;
  int32_t recreateWithVisual(const NativeVisual& visual) override;
  int32_t showWindow() override;

private:
  void destroyWindow();
  void* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long colormap_ = 0;
  unsigned long visualId_ = 0;
  int screen_ = 0;
};

// Interns names into a table of its own, as the context does.
class TestEnvironment : public RendererEnvironment {
public:
  int intern(const std::string& name) override;
  bool showWireframe() const override { return wireframe; }
  bool wireframe = false;

private:
  std::map<std::string, int> ids_;
};

using Rgba = std::array<int, 4>;

class GlRendererTest : public ::testing::Test {
protected:
  static constexpr int32_t kWidth = 128;
  static constexpr int32_t kHeight = 128;

  void SetUp() override;
  void TearDown() override;

  // An orthographic projection over the viewport, y up, z in -1000..1000.
  void useWindowProjection(int32_t width = kWidth, int32_t height = kHeight);
  // A quad from (x0, y0) to (x1, y1) at depth z, texture coordinates 0..1
  // with v = 0 at y0, normals towards +z; lighting off, white diffuse.
  MeshComponent* quad(float x0, float y0, float x1, float y1, float z = 0.0f);
  // An n × n grid of quads over the same rectangle, for per-vertex lighting.
  MeshComponent* grid(float x0, float y0, float x1, float y1, int n);
  void draw(MeshComponent* component, uint32_t tint = 0xFFFFFFFF, int32_t blendMode = 0);
  // glReadPixels of the current read buffer at (x, y), y from the bottom.
  Rgba pixel(int32_t x, int32_t y);
  static ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, bool withAlpha = false);

  LogCapture log_;
  TestEnvironment environment_;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<OpenGLRenderer> renderer_;
  RendererSwitches switches_;
  Mat4 identity_{};
  Mat4 projection_{};
  std::vector<MeshComponent*> components_;
};

}  // namespace quarix
