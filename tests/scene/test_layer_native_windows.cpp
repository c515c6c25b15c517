// The native child windows the render walk keeps: placed at their bounds and
// shown after the outermost walk, hidden once no longer reached, and left
// alone by the walks nested in it (a clip pass, render to texture).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/frame_pump.h"
#include "host/render_to_texture.h"
#include "renderers/null/null_renderer.h"
#include "scene/native_window_host.h"
#include "scene/visobj_natives.h"
#include "scene/visobj_records.h"
#include "support/service_registry.h"
#include "window/script/window_record.h"

namespace quarix {
namespace {

class RecordingWindows : public NativeWindowHost {
public:
  int32_t setRect(const ScriptObject* object, int32_t x, int32_t y, int32_t width, int32_t height) override {
    calls.push_back(internedName(object->nameRef) + " at " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(width) + "x" + std::to_string(height));
    return 0;
  }
  int32_t setVisible(const ScriptObject* object, bool visible) override {
    calls.push_back(internedName(object->nameRef) + (visible ? " shown" : " hidden"));
    return 0;
  }
  std::vector<std::string> calls;
};

class LayerNativeWindows : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pump.load("INSTANCE group panel\nEND\n")) << pump.printed();
    // Scripts cannot name the class of child windows, so one is made here.
    const TypeDescriptor* windowClass = pump.layer().findClass("NATIVE_WINDOW");
    ASSERT_NE(windowClass, nullptr);
    initVisobj2d(&webRecord_);
    webRecord_.base.header.nameRef = internName("web");
    webRecord_.base.header.layer = &pump.layer();
    webRecord_.base.header.type = windowClass->code;
    ASSERT_TRUE(pump.layer().objectTree().setParent(nullptr, reinterpret_cast<ScriptObject*>(&webRecord_)));
    Visobj2dRecord* web = record("web");
    web->size = {100, 50};
    web->position = {10, 20};
    renderer.viewportX1 = 800;
    renderer.viewportY1 = 600;
    previousRenderer_ = quarixContext().renderer;
    quarixContext().renderer = &renderer;
    previousHost_ = services().install<NativeWindowHost>(&windows);
  }
  void TearDown() override {
    services().install<NativeWindowHost>(previousHost_);
    quarixContext().renderer = previousRenderer_;
  }
  Visobj2dRecord* record(const char* name) {
    return reinterpret_cast<Visobj2dRecord*>(const_cast<ScriptObject*>(pump.object(name)));
  }

  test::FramePump pump;
  NullRenderer renderer{nullptr};
  RecordingWindows windows;
  Renderer* previousRenderer_ = nullptr;
  NativeWindowHost* previousHost_ = nullptr;
  Visobj2dRecord webRecord_{};
};

TEST_F(LayerNativeWindows, PlacedWhenReachedHiddenWhenNot) {
  pump.layer().renderTree(nullptr, true, true);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"web at 10,20 100x50", "web shown"}));
  windows.calls.clear();
  record("web")->base.visible = false;
  pump.layer().renderTree(nullptr, true, true);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"web hidden"}));
}

TEST_F(LayerNativeWindows, ANestedWalkLeavesTheWindowsAlone) {
  pump.layer().renderTree(nullptr, true, true);
  windows.calls.clear();
  // Drawing another subtree into a texture must not hide the page.
  EXPECT_EQ(renderToTexture2d(pump.object("panel")), 0);
  EXPECT_TRUE(windows.calls.empty());
  EXPECT_EQ(pump.layer().nativeWindows().size(), 1u);
  EXPECT_EQ(renderToTexture2d(nullptr), -1);
}

// The walk lays out in the window's logical units; the child windows sit in
// its pixels, so a scaled window scales their rectangles too.
TEST_F(LayerNativeWindows, PlacedInThePixelsOfAScaledWindow) {
  WindowRecord* window = processWindowRecord();
  ASSERT_NE(window, nullptr);
  const Vec2Layout scale = window->scale;
  window->scale = {2.0f, 1.5f};
  renderer.viewportX1 = 1600;
  renderer.viewportY1 = 900;
  pump.layer().renderTree(nullptr, true, true);
  window->scale = scale;
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"web at 20,30 200x75", "web shown"}));
}

}  // namespace
}  // namespace quarix
