// Making the window on a real server (Xvfb): a visual the server does not
// have, a window it refuses and a connection that ends while the window is
// made each log what failed before the fatal line.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "common/temp_dir.h"
#include "objects/test_log_capture.h"
#include "window/x11/x11_window_manager.h"

namespace quarix {
namespace {

constexpr const char* kFatal = "fatal: couldn't create window.";

Display* displayOf(const X11WindowManager& window) { return static_cast<Display*>(window.nativeSurface().display); }

// The id of a visual of the screen with `depth` bits, 0 when it has none.
unsigned long visualOfDepth(Display* display, int depth) {
  XVisualInfo info{};
  return XMatchVisualInfo(display, DefaultScreen(display), depth, TrueColor, &info) ? info.visualid : 0;
}

struct RefusedVisual {
  const char* why;
  int visualDepth;   // the depth of the screen's visual asked for; 0: an id no visual has
  int askedDepth;
  const char* reason;
};

constexpr RefusedVisual kRefusedVisuals[] = {
    {"no visual has the id", 0, 24, "error: XGetVisualInfo found no visual 0x7ffffff0."},
    {"the server refuses a 32-bit visual at depth 24", 32, 24, "error: XCreateWindow failed: X error 8 (BadMatch"},
};

TEST(X11WindowCreation, AWindowThatCannotBeMadeAgainSaysWhy) {
  for (const RefusedVisual& row : kRefusedVisuals) {
    SCOPED_TRACE(row.why);
    X11WindowManager window(0, 0, 200, 100, kDefaultDecorations);
    ASSERT_NE(window.window, 0u);
    const unsigned long visual = row.visualDepth == 0 ? 0x7ffffff0 : visualOfDepth(displayOf(window), row.visualDepth);
    ASSERT_NE(visual, 0u) << "Xvfb offers a visual of that depth";
    test::LogCapture log;
    EXPECT_EQ(window.recreateWithVisual({visual, row.askedDepth}), -1);
    EXPECT_EQ(window.window, 0u);
    const std::string text = log.text();
    const size_t reason = text.find(row.reason);
    ASSERT_NE(reason, std::string::npos) << text;
    EXPECT_NE(text.find(kFatal, reason), std::string::npos) << text;
    EXPECT_EQ(text.find("ignored"), std::string::npos) << "the window's own error is its reason, not a warning: " << text;
  }
}

TEST(X11WindowCreation, TheScreensOwnVisualIsMadeWithoutALine) {
  X11WindowManager window(0, 0, 200, 100, kDefaultDecorations);
  test::LogCapture log;
  EXPECT_EQ(window.recreateWithVisual({visualOfDepth(displayOf(window), 24), 24}), 0);
  EXPECT_NE(window.window, 0u);
  EXPECT_EQ(log.text(), "");
}

TEST(X11WindowCreationDeathTest, AConnectionLostWhileTheWindowIsMadeEndsTheStartWithItsReason) {
  test::TempDir dir;
  const std::string path = dir.file("log.txt");
  EXPECT_EXIT(
      {
        setLogFilePath(path);
        X11WindowManager window(0, 0, 200, 100, kDefaultDecorations);
        // The server's answers stop: the next read finds the connection closed.
        shutdown(ConnectionNumber(displayOf(window)), SHUT_RD);
        window.recreateWithVisual({});
      },
      testing::ExitedWithCode(255), "");
  const std::string text = test::readFile(path);
  const size_t reason = text.find("error: the connection to X server \"");
  ASSERT_NE(reason, std::string::npos) << text;
  EXPECT_NE(text.find(kFatal, reason), std::string::npos) << text;
}

}  // namespace
}  // namespace quarix
