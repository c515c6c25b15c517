// The platform-free operations: switches before the renderer, the key
// entry points' modifier and lock bits, and the script-frame bands.
#include <gtest/gtest.h>

#include <vector>

#include "window/band_hit_test.h"
#include "window/null/null_window_manager.h"

namespace quarix {
namespace {

// The window manager's shared logic is run on the null window, so no display is needed.
// KeyRecorder overrides the key callbacks and keeps each call with its modifiers, which lets one
// test compare a whole sequence of key entry points with an expected list. The other tests read
// return values and public fields directly: 0 means done or nothing to do, -1 means refused or
// failed. Lock and modifier state builds up in the window from call to call, so the order of the
// key calls matters.
class KeyRecorder : public NullWindowManager {
public:
  KeyRecorder() : NullWindowManager(0, 0, 800, 600, 16001) {}
  // The defaulted comparison is what lets the test compare two whole vectors of keys.
  struct Key {
    char kind;
    int32_t code, modifiers;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys;
  int32_t onKeyDown(int32_t code, int32_t modifiers) override {
    keys.push_back({'d', code, modifiers});
    return 0;
  }
  int32_t onKeyUp(int32_t code, int32_t modifiers) override {
    keys.push_back({'u', code, modifiers});
    return 0;
  }
  int32_t onKeyDownSink(int32_t code, int32_t modifiers) override {
    keys.push_back({'s', code, modifiers});
    return 0;
  }
};

TEST(WindowManagerSwitches, RefusedOnlyWhenTheValueChangesAfterTheRenderer) {
  NullWindowManager window(0, 0, 800, 600, 16001);
  EXPECT_EQ(window.setFullscreen(true), 0);
  EXPECT_TRUE(window.fullscreen);
  // Only its being non-null matters; the pointer must never be used as a renderer.
  window.renderer = reinterpret_cast<Renderer*>(&window);  // any non-null renderer
  EXPECT_EQ(window.setFullscreen(true), 0) << "the same value succeeds silently";
  EXPECT_EQ(window.setFullscreen(false), -1);
  EXPECT_TRUE(window.fullscreen);
  // Refused because vsync is still off and this would change it; the next call succeeds because
  // fsaa is already off.
  EXPECT_EQ(window.setVsync(true), -1);
  EXPECT_EQ(window.setFsaa(false), 0);
}

TEST(WindowManagerKeys, ModifierAndLockBits) {
  KeyRecorder window;
  window.keyDown(304);  // right ctrl
  window.keyDown(97);
  // The bit is cleared before the callback, so the release of right ctrl reports 0 and not 0x40. A
  // press sets its bit first and reports it.
  window.keyUp(304);
  window.keyDown(305);  // left ctrl
  window.keyUp(305);
  window.keyDown(301);  // caps lock, twice by auto-repeat
  // Each key down flips the lock, auto-repeat included: 0x1000, 0, 0x1000. The release leaves it
  // on, so the later keys carry 0x1000 too.
  window.keyDown(301);
  window.keyDown(301);
  window.keyUp(301);
  window.keyDown(303);
  window.keyUp(303);
  window.keyDown(0);  // ignored
  window.keyStroke(335);
  // Arrives as a background key, still with the lock bit.
  window.rawKey(65, 1);
  const std::vector<KeyRecorder::Key> expected = {
      {'d', 304, 0x40}, {'d', 97, 0x40},    {'u', 304, 0},      {'d', 305, 0x20},     {'u', 305, 0},
      {'d', 301, 0x1000}, {'d', 301, 0},    {'d', 301, 0x1000}, {'u', 301, 0x1000},   {'d', 303, 0x1008},
      {'u', 303, 0x1000}, {'d', 335, 0x1000}, {'u', 335, 0x1000}, {'s', 65, 0x1000},
  };
  EXPECT_EQ(window.keys, expected);
}

TEST(WindowManagerCursor, KindZeroHidesAndVisibleKindsShowAgain) {
  NullWindowManager window(0, 0, 800, 600, 16001);
  EXPECT_EQ(window.setCursor(0), 0);
  EXPECT_FALSE(window.cursorVisible);
  EXPECT_EQ(window.setCursor(0), 0) << "hiding a hidden pointer does nothing";
  EXPECT_EQ(window.setCursor(4), 0);
  EXPECT_TRUE(window.cursorVisible);
  // The call fails, but the requested kind is stored all the same.
  EXPECT_EQ(window.setCursor(5), -1);
  EXPECT_EQ(window.cursorKind, 5);
}

TEST(BandHitTest, Bands) {
  NullWindowManager window(0, 0, 400, 300, 0);
  EXPECT_EQ(hitTestBands(window, 10, 10), BandHit::Client) << "default bands: all client";
  window.setDragRangeY(0, 30);
  window.setTopResizeRangeY(0, 4);
  window.setBottomResizeRangeY(0, 4);
  // The right and bottom ranges count inward from their own edge: in a window 400 wide, x = 398
  // falls in the right band.
  window.setLeftResizeRangeX(0, 4);
  window.setRightResizeRangeX(0, 4);
  struct Case {
    int32_t x, y;
    BandHit expected;
    const char* why;
  };
  // Where bands overlap the resize bands win over the drag band: 200,2 lies in both the top and
  // the drag range and gives Top.
  const Case cases[] = {
      {2, 2, BandHit::TopLeft, "top-left corner"},      {398, 2, BandHit::TopRight, "top-right corner"},
      {200, 2, BandHit::Top, "top edge"},               {2, 100, BandHit::Left, "left edge"},
      {398, 100, BandHit::Right, "right edge"},         {200, 298, BandHit::Bottom, "bottom edge"},
      {2, 298, BandHit::BottomLeft, "bottom-left"},     {200, 20, BandHit::Caption, "drag band"},
      {2, 20, BandHit::Left, "the left band wins over the drag band"},
      {200, 100, BandHit::Client, "the middle"},
  };
  for (const Case& row : cases) EXPECT_EQ(hitTestBands(window, row.x, row.y), row.expected) << row.why;
  // No y is both at least 30 and at most 0, so 200,20, a caption a moment ago, is client area
  // again.
  window.setDragRangeY(30, 0);
  EXPECT_EQ(hitTestBands(window, 200, 20), BandHit::Client) << "a reversed band never matches";
}

TEST(WindowManagerDrop, NoScriptAcceptsAnyFormat) {
  NullWindowManager window(0, 0, 400, 300, 0);
  // An empty answer names no format, although two were offered.
  EXPECT_TRUE(window.chooseDropFormat(1, 1, {u"text", u"files"}, u"x").empty());
}

}  // namespace
}  // namespace quarix
