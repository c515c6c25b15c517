/*
 * Stands in for a platform window by storing each requested value in the manager's fields.
 * minimize, maximize and restore also call the matching event operations directly, before they
 * return, and pumpMessages drains the task queue.
 */
#include "window/null/null_window_manager.h"

namespace quarix {

// Kind 0 hides the cursor and 1 to 4 show it; another kind answers -1 and leaves the visibility as
// it was.
int32_t NullWindowManager::setCursor(int32_t kind) {
  cursorKind = kind;
  if (kind == 0) return showCursor(false);
  if (kind < 0 || kind > 4) return -1;
  return showCursor(true);
}

int32_t NullWindowManager::showCursor(bool visible) {
  cursorVisible = visible;
  return 0;
}

int32_t NullWindowManager::setSize(int32_t newWidth, int32_t newHeight) {
  width = newWidth;
  height = newHeight;
  return fullscreen ? -1 : 0;
}

int32_t NullWindowManager::setDecorations(int32_t newDecorations) {
  if (fullscreen) return -1;
  // The transparent and composited bits are masked out, so reading the decorations back finds them
  // cleared.
  decorations = newDecorations & ~(kDecorationTransparent | kDecorationComposited);
  return 0;
}

int32_t NullWindowManager::setTitle(const std::u16string& newTitle) {
  title = newTitle;
  return 0;
}

int32_t NullWindowManager::setPosition(int32_t newX, int32_t newY) {
  x = newX;
  y = newY;
  return 0;
}

int32_t NullWindowManager::minimize() {
  // A repeated call raises no second onMinimize.
  if (state == kStateMinimized) return 0;
  state = kStateMinimized;
  return onMinimize();
}

int32_t NullWindowManager::maximize() {
  if (state == kStateMaximized) return 0;
  state = kStateMaximized;
  onMaximize();
  // The size told is the stored one, unchanged, as there is no screen to grow to.
  return onResize(width, height);
}

int32_t NullWindowManager::restore() {
  if (state == kStateNormal) return 0;
  state = kStateNormal;
  return onRestore();
}

int32_t NullWindowManager::pumpMessages() {
  tasks.drain();
  return 0;
}

int32_t NullWindowManager::showWindow() {
  if ((decorations & kDecorationInvisible) != 0) return 0;
  // Only kStateNone becomes normal, so an earlier minimize or maximize survives showing.
  if (state == kStateNone) state = kStateNormal;
  return 0;
}

}  // namespace quarix
