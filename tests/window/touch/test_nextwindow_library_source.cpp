// The NextWindow source on a stand-in library of the tests (same entry
// points, loaded from a folder as from the script's): a screen plugged in
// after start is found by the connection search and opened with the
// display's rectangle and the stored mode; its touches reach the window in
// client pixels (an up at the last position); modes map to the library's
// report and gesture modes; an unplugged screen starts the search again.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <string>
#include <thread>

#include "window/null/null_window_manager.h"
#include "window/touch/nextwindow_library_source.h"

namespace quarix {
namespace {

class TouchWindow : public NullWindowManager {
public:
  TouchWindow() : NullWindowManager(100, 50, 640, 480, 0) {}
  int32_t onTouchDown(int32_t px, int32_t py, int32_t w, int32_t h, int32_t id) override {
    return note("down", px, py, w, h, id);
  }
  int32_t onTouchMove(int32_t px, int32_t py, int32_t w, int32_t h, int32_t id) override {
    return note("move", px, py, w, h, id);
  }
  int32_t onTouchUp(int32_t px, int32_t py, int32_t w, int32_t h, int32_t id) override {
    return note("up", px, py, w, h, id);
  }
  std::string log;

private:
  int32_t note(const char* what, int32_t px, int32_t py, int32_t w, int32_t h, int32_t id) {
    log += std::string(what) + " " + std::to_string(px) + "," + std::to_string(py) + " " + std::to_string(w) + "x" +
           std::to_string(h) + " #" + std::to_string(id) + ";";
    return 0;
  }
};

template <typename F>
F entry(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

TEST(NextWindowLibrarySource, APluggedScreenIsOpenedAndItsTouchesReachTheWindow) {
  EXPECT_EQ(makeNextWindowLibrarySource("/nonexistent", 1280, 1024), nullptr);
  auto source = makeNextWindowLibrarySource(QUARIX_NEXTWINDOW_TEST_FOLDER, 1280, 1024);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->name(), "_touch_nextwindow_dll");
  EXPECT_EQ(source->setMode(2), -1) << "no screen yet; the mode is kept";

  const std::string path = std::string(QUARIX_NEXTWINDOW_TEST_FOLDER) + "/" + kNextWindowLibraryName;
  void* library = dlopen(path.c_str(), RTLD_NOW);
  ASSERT_NE(library, nullptr);
  auto plug = entry<void (*)(int)>(library, "TestPlug");
  auto reportMode = entry<int (*)()>(library, "TestReportMode");
  auto gestureMode = entry<int (*)()>(library, "TestGestureMode");
  auto displayRight = entry<float (*)()>(library, "TestDisplayRight");
  auto touch = entry<void (*)(int, int, float, float, float, float)>(library, "TestTouch");
  auto unplug = entry<void (*)()>(library, "TestUnplug");

  TouchWindow window;
  window.renderer = reinterpret_cast<Renderer*>(uintptr_t{1});
  ASSERT_EQ(source->registerWindow(window), 0);
  plug(1);
  for (int i = 0; i < 300 && reportMode() != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(reportMode(), 2) << "opened within the search's second, with the kept mode";
  EXPECT_EQ(displayRight(), 1279.0f);

  touch(3, 1, 300.7f, 200.2f, 7.9f, 5.5f);
  touch(3, 2, 310.0f, 210.0f, 7.0f, 5.0f);
  touch(3, 4, 0, 0, 0, 0);
  touch(3, 3, 999.0f, 999.0f, 0, 0);
  window.pumpMessages();
  EXPECT_EQ(window.log, "down 200,150 5x7 #3;move 210,160 5x7 #3;up 210,160 5x7 #3;")
      << "screen minus the window's position; width from byte 48, height from byte 44; an unknown state "
         "tells nothing; the up at the last position";

  EXPECT_EQ(source->setMode(3), 0);
  EXPECT_EQ(gestureMode(), 4);
  EXPECT_EQ(reportMode(), 2);
  EXPECT_EQ(source->setMode(9), -1);
  EXPECT_EQ(source->resetMode(), 0);
  EXPECT_EQ(gestureMode(), 0);
  EXPECT_EQ(reportMode(), 1);

  unplug();
  window.pumpMessages();
  EXPECT_EQ(source->setMode(1), -1) << "no screen after the unplug";
  plug(1);
  for (int i = 0; i < 300 && reportMode() != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(reportMode(), 1) << "found again";
  source->unregisterWindow(window);
  window.renderer = nullptr;
  dlclose(library);
}

}  // namespace
}  // namespace quarix
