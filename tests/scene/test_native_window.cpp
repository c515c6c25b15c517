// The NATIVE_WINDOW record in front of the platform's child windows: a
// rectangle or visibility equal to the last one given costs no platform
// call, any changed value does; an object without a window answers -1 and
// calls nothing; a new window replaces (destroys) the old one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/native_window.h"
#include "support/service_registry.h"
#include "window/child_windows.h"

namespace quarix {
namespace {

class RecordingChildWindows : public ChildWindows {
public:
  // Records the call even when it refuses. Zero means no window, and the counter is raised before
  // it is returned, so the first window is 1 and a number is not used again after destroy.
  uint32_t create(int32_t x, int32_t y, int32_t width, int32_t height) override {
    calls.push_back("create " + rect(x, y, width, height));
    return refuse ? 0 : ++last;
  }
  void place(uint32_t window, int32_t x, int32_t y, int32_t width, int32_t height) override {
    calls.push_back("place " + std::to_string(window) + " " + rect(x, y, width, height));
  }
  void show(uint32_t window, bool visible) override {
    calls.push_back((visible ? "show " : "hide ") + std::to_string(window));
  }
  void destroy(uint32_t window) override { calls.push_back("destroy " + std::to_string(window)); }

  // Static so that the failure messages can use the same form as the recorded calls: 11, 20, 100,
  // 50 gives "11,20 100x50".
  static std::string rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height);
  }
  std::vector<std::string> calls;
  uint32_t last = 0;
  bool refuse = false;
};

class NativeWindow : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = services().install<ChildWindows>(&windows);
    initNativeWindow(&object);
  }
  void TearDown() override {
    destroyNativeWindow(&object);
    services().install<ChildWindows>(previous_);
  }
  RecordingChildWindows windows;
  NativeWindowRecord object{};
  // What install() returned in SetUp, handed back to the registry in TearDown.
  ChildWindows* previous_ = nullptr;
};

TEST_F(NativeWindow, WithoutAWindowNothingIsCalled) {
  EXPECT_EQ(nativeWindowSetRect(&object, 1, 2, 3, 4), -1);
  EXPECT_EQ(nativeWindowSetVisible(&object, true), -1);
  EXPECT_EQ(nativeWindowSetRect(nullptr, 1, 2, 3, 4), -1);
  EXPECT_EQ(nativeWindowSetVisible(nullptr, true), -1);
  // From here the platform gives no window. The attempt itself is still recorded, and it is the
  // only line in the list, which shows that the four calls above reached nothing.
  windows.refuse = true;
  EXPECT_FALSE(nativeWindowCreate(&object, 0, 0, 10, 10));
  EXPECT_EQ(object.window, 0u);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"create 0,0 10x10"}));
}

TEST_F(NativeWindow, OnlyChangedValuesReachThePlatform) {
  ASSERT_TRUE(nativeWindowCreate(&object, 10, 20, 100, 50));
  windows.calls.clear();
  // The steps build on each other: each is compared with the rectangle and visibility left by the
  // step before it, so their order matters.
  struct Step {
    int32_t x, y, width, height;
    bool visible;
    std::vector<std::string> calls;
  };
  // x, y, width and height each change alone once, so leaving one out of the comparison would fail
  // a row. The last row changes both kinds of value and expects place before show, the order of
  // the two calls in the loop.
  const Step steps[] = {
      {10, 20, 100, 50, false, {}},  // what creating the window gave it, not shown yet
      {10, 20, 100, 50, true, {"show 1"}},
      {10, 20, 100, 50, true, {}},
      {11, 20, 100, 50, true, {"place 1 11,20 100x50"}},
      {11, 21, 100, 50, true, {"place 1 11,21 100x50"}},
      {11, 21, 101, 50, true, {"place 1 11,21 101x50"}},
      {11, 21, 101, 51, true, {"place 1 11,21 101x51"}},
      {11, 21, 101, 51, false, {"hide 1"}},
      {11, 21, 101, 51, false, {}},
      {0, 0, 0, 0, true, {"place 1 0,0 0x0", "show 1"}},
  };
  for (const Step& step : steps) {
    windows.calls.clear();
    EXPECT_EQ(nativeWindowSetRect(&object, step.x, step.y, step.width, step.height), 0);
    EXPECT_EQ(nativeWindowSetVisible(&object, step.visible), 0);
    EXPECT_EQ(windows.calls, step.calls) << RecordingChildWindows::rect(step.x, step.y, step.width, step.height)
                                         << (step.visible ? " shown" : " hidden");
  }
  // The record now holds the last values given, which the next call would be compared with.
  EXPECT_EQ(object.oldX, 0);
  EXPECT_TRUE(object.oldVisible);
}

TEST_F(NativeWindow, ANewWindowReplacesTheOldOneAndStartsHidden) {
  ASSERT_TRUE(nativeWindowCreate(&object, 0, 0, 10, 10));
  ASSERT_EQ(nativeWindowSetVisible(&object, true), 0);
  // The first window is destroyed before the second is created, as the list at the end shows. The
  // remembered visibility has to fall back to false, or the next show would count as unchanged and
  // window 2 would stay hidden.
  ASSERT_TRUE(nativeWindowCreate(&object, 5, 5, 20, 20));
  EXPECT_EQ(object.window, 2u);
  EXPECT_FALSE(object.oldVisible) << "the new window is not shown yet";
  EXPECT_EQ(nativeWindowSetVisible(&object, true), 0) << "so showing it is a call again";
  // Clears the window number, so the second destroy from TearDown finds no window.
  destroyNativeWindow(&object);
  EXPECT_EQ(object.window, 0u);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"create 0,0 10x10", "show 1", "destroy 1", "create 5,5 20x20",
                                                     "show 2", "destroy 2"}));
}

}  // namespace
}  // namespace quarix
