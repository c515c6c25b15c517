// The engine window's child windows on a real server (Xvfb, with and
// without a window manager): placed, moved, resized, hidden and shown as
// asked, kept unmapped while they have no size, the pointer and keys that
// land on one reaching the engine's window at the matching point, and the
// pictures drawn into one, drawn again when the server says it lost them.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <functional>
#include <string>
#include <thread>

#include "objects/test_log_capture.h"
#include "support/service_registry.h"
#include "window/x11/x11_child_windows.h"
#include "window/x11/x11_window_manager.h"

namespace quarix {
namespace {

class InputRecordingWindow : public X11WindowManager {
public:
  InputRecordingWindow() : X11WindowManager(0, 0, 300, 200, kDefaultDecorations) {}
  int32_t onMouseDown(int32_t x, int32_t y, int32_t buttons) override {
    log += "down " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(buttons) + ";";
    return 0;
  }
  int32_t onMouseUp(int32_t, int32_t, int32_t) override {
    log += "up;";
    return 0;
  }
  int32_t onKeyDown(int32_t code, int32_t) override {
    log += "key " + std::to_string(code) + ";";
    return 0;
  }
  std::string log;
};

Display* displayOf(const X11WindowManager& window) { return static_cast<Display*>(window.nativeSurface().display); }

// What the server says of a window: its place in the parent, size and map state.
std::string describe(Display* display, uint32_t window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return "gone";
  const char* state = attributes.map_state == IsViewable ? "viewable" : attributes.map_state == IsUnmapped ? "unmapped" : "unviewable";
  return std::to_string(attributes.x) + "," + std::to_string(attributes.y) + " " + std::to_string(attributes.width) +
         "x" + std::to_string(attributes.height) + " " + state;
}

// Pumps the window until the condition holds, for up to about 10 s (the
// server, and a window manager just started on a loaded machine, work in
// their own time).
bool pumpUntil(X11WindowManager& window, const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    window.pumpMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class X11ChildWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(window.window, 0u);
    display = displayOf(window);
    // The parent only needs to be on the screen: mapped here directly, and
    // asked again while it is not (a window manager that has just started
    // can lose the first request of a client).
    const auto id = static_cast<uint32_t>(window.window);
    int asked = 0;
    ASSERT_TRUE(pumpUntil(window, [&] {
      if (asked++ % 50 == 0) XMapRaised(display, window.window);
      return describe(display, id).ends_with(" viewable");
    })) << describe(display, id);
  }
  InputRecordingWindow window;
  Display* display = nullptr;
  X11ChildWindows children{window};
};

TEST_F(X11ChildWindowsTest, PlacedMovedResizedHiddenAndShown) {
  const uint32_t child = children.create(20, 30, 50, 40);
  ASSERT_NE(child, 0u);
  Window root = 0, parent = 0, *below = nullptr;
  unsigned int count = 0;
  ASSERT_NE(XQueryTree(display, child, &root, &parent, &below, &count), 0);
  if (below != nullptr) XFree(below);
  EXPECT_EQ(parent, window.window) << "a child of the engine's window";

  struct Step {
    const char* what;
    std::function<void()> act;
    const char* server;
  };
  const Step steps[] = {
      {"made", [] {}, "20,30 50x40 unmapped"},
      {"shown", [&] { children.show(child, true); }, "20,30 50x40 viewable"},
      {"moved", [&] { children.place(child, 60, 10, 50, 40); }, "60,10 50x40 viewable"},
      {"resized", [&] { children.place(child, 60, 10, 120, 80); }, "60,10 120x80 viewable"},
      {"no width", [&] { children.place(child, 60, 10, 0, 80); }, "60,10 1x80 unmapped"},
      {"a size again", [&] { children.place(child, 60, 10, 30, 20); }, "60,10 30x20 viewable"},
      {"hidden", [&] { children.show(child, false); }, "60,10 30x20 unmapped"},
      {"placed while hidden", [&] { children.place(child, 5, 6, 7, 8); }, "5,6 7x8 unmapped"},
      {"shown again", [&] { children.show(child, true); }, "5,6 7x8 viewable"},
  };
  for (const Step& step : steps) {
    step.act();
    XSync(display, False);
    EXPECT_EQ(describe(display, child), step.server) << step.what;
  }
  children.destroy(child);
  XSync(display, False);
  test::LogCapture log;
  EXPECT_EQ(describe(display, child), "gone");
  children.show(child, true);
  EXPECT_NE(log.text().find("native window show: 0x"), std::string::npos) << log.text();
}

TEST_F(X11ChildWindowsTest, InputOnAChildReachesTheEngineWindowAtTheMatchingPoint) {
  const uint32_t child = children.create(40, 50, 100, 60);
  ASSERT_NE(child, 0u);
  children.show(child, true);
  XSync(display, False);
  int rootX = 0, rootY = 0;
  Window unused = 0;
  ASSERT_TRUE(XTranslateCoordinates(display, child, DefaultRootWindow(display), 10, 20, &rootX, &rootY, &unused));
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  // A window manager may hold the click a moment (to focus the window
  // first): the keys follow once the click has come.
  EXPECT_TRUE(pumpUntil(window, [&] { return window.log.find("up;") != std::string::npos; })) << window.log;
  XSetInputFocus(display, window.window, RevertToParent, CurrentTime);
  const KeyCode a = XKeysymToKeycode(display, 'a');
  XTestFakeKeyEvent(display, a, True, CurrentTime);
  XTestFakeKeyEvent(display, a, False, CurrentTime);
  XFlush(display);
  EXPECT_TRUE(pumpUntil(window, [&] { return window.log.find("key") != std::string::npos; })) << window.log;
  EXPECT_EQ(window.log, "down 50,70 1;up;key 97;") << "the child's point (10,20) is the window's (50,70)";
}

// The pixel of a window as the server holds it, 0xRRGGBB.
uint32_t pixelAt(Display* display, uint32_t window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0xFFFFFFFFu;
  const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(image);
  return pixel;
}

TEST_F(X11ChildWindowsTest, PicturesAreDrawnAndLostContentsAreReported) {
  installX11ChildWindows(&window);
  ChildWindows* installed = services().find<ChildWindows>();
  ASSERT_NE(installed, nullptr);
  const uint32_t child = installed->create(10, 10, 4, 2);
  ASSERT_NE(child, 0u);
  installed->show(child, true);
  // Its first exposure, once mapped.
  EXPECT_TRUE(pumpUntil(window, [&] { return installed->takeExposed(child); }));
  EXPECT_FALSE(installed->takeExposed(child)) << "reported once";

  // Two rows of four pixels, blue, green, red, unused; each row padded by
  // eight bytes that must not be drawn.
  const uint32_t colours[2][4] = {{0x00FF00, 0x80FF40, 0x2040C0, 0xE03090}, {0xE03090, 0x2040C0, 0x80FF40, 0x00FF00}};
  constexpr int kRowBytes = 4 * 4 + 8;
  uint8_t pixels[2 * kRowBytes];
  std::fill(std::begin(pixels), std::end(pixels), 0x55);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      uint8_t* pixel = pixels + y * kRowBytes + x * 4;
      pixel[0] = colours[y][x] & 0xFF;
      pixel[1] = (colours[y][x] >> 8) & 0xFF;
      pixel[2] = (colours[y][x] >> 16) & 0xFF;
      pixel[3] = 0;
    }
  }
  ASSERT_TRUE(installed->present(child, pixels, 4, 2, kRowBytes));
  XSync(display, False);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(display, child, x, y), colours[y][x]) << x << "," << y;
  }
  int32_t width = 0, height = 0;
  EXPECT_TRUE(installed->size(child, width, height));
  EXPECT_EQ(width * 10 + height, 42);

  // Hidden and shown again, its contents are gone and reported so.
  installed->show(child, false);
  installed->show(child, true);
  EXPECT_TRUE(pumpUntil(window, [&] { return installed->takeExposed(child); }));

  installed->destroy(child);
  EXPECT_FALSE(installed->exists(child));
  test::LogCapture log;
  EXPECT_FALSE(installed->present(child, pixels, 4, 2, kRowBytes)) << "a destroyed window";
  EXPECT_NE(log.text().find("native window present: 0x"), std::string::npos) << log.text();
  installX11ChildWindows(nullptr);
}

}  // namespace
}  // namespace quarix
