// The platform-free operations of the window: what every back end shares.
#include "window/window_manager.h"


#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {

WindowManager::WindowManager(int32_t x_, int32_t y_, int32_t width_, int32_t height_, int32_t decorations_)
    : x(x_), y(y_), width(width_), height(height_), decorations(decorations_) {}

WindowManager::~WindowManager() = default;

int32_t WindowManager::captureMouse() { return -1; }
int32_t WindowManager::releaseMouse() { return -1; }
int32_t WindowManager::setCursor(int32_t) { return -1; }
int32_t WindowManager::showCursor(bool) { return -1; }
int32_t WindowManager::setSize(int32_t, int32_t) { return -1; }
int32_t WindowManager::setDecorations(int32_t) { return -1; }
int32_t WindowManager::setTitle(const std::u16string&) { return -1; }
int32_t WindowManager::setPosition(int32_t, int32_t) { return -1; }
int32_t WindowManager::minimize() { return -1; }
int32_t WindowManager::maximize() { return -1; }
int32_t WindowManager::restore() { return -1; }
int32_t WindowManager::pumpMessages() { return -1; }
int32_t WindowManager::focus(bool) { return -1; }
int32_t WindowManager::toFront() { return -1; }
int32_t WindowManager::toBack() { return -1; }
int32_t WindowManager::toFrontmost() { return -1; }
int32_t WindowManager::showWindow() { return -1; }

// Common body of the fullscreen, vsync and fsaa switches. The field changes only while there is no
// renderer; afterwards a change is logged with the caller's text and refused with -1.
int32_t WindowManager::preCreationSwitch(bool& field, bool on, const char* refusal) {
  // Tested before the renderer, so asking for the value already in force succeeds at any time and
  // logs nothing.
  if (field == on) return 0;
  if (renderer != nullptr) {
    logPrintf(kLogWarning, "%s", refusal);
    return -1;
  }
  field = on;
  return 0;
}

int32_t WindowManager::setFullscreen(bool on) {
  return preCreationSwitch(fullscreen, on, "can only change fullscreen mode prior to creating window.");
}
int32_t WindowManager::setVsync(bool on) {
  return preCreationSwitch(vsync, on, "can only change vsync mode prior to creating window.");
}
int32_t WindowManager::setFsaa(bool on) {
  return preCreationSwitch(fsaa, on, "can only change fsaa mode prior to creating window.");
}

int32_t WindowManager::onClose() {
  // Only raises the flag. The main loop acts on it at the end of a turn, so the turn in progress
  // still completes.
  quitRequested = true;
  return 0;
}
int32_t WindowManager::onResize(int32_t, int32_t) { return -1; }
int32_t WindowManager::onActivate() { return -1; }
int32_t WindowManager::onDeactivate() { return -1; }
int32_t WindowManager::onMove(int32_t, int32_t) { return -1; }
int32_t WindowManager::onMinimize() { return -1; }
int32_t WindowManager::onMaximize() { return -1; }
int32_t WindowManager::onRestore() { return -1; }
int32_t WindowManager::onDriveMount(const std::string&) { return -1; }
int32_t WindowManager::onDriveUnmount(const std::string&) { return -1; }
int32_t WindowManager::onLocaleChange() { return -1; }
int32_t WindowManager::onDisplayChange() { return -1; }
int32_t WindowManager::onCompositionChange() { return -1; }
int32_t WindowManager::onKeyPress(int32_t, int32_t) { return -1; }
int32_t WindowManager::onKeyDown(int32_t, int32_t) { return -1; }
int32_t WindowManager::onKeyDownSink(int32_t, int32_t) { return -1; }
int32_t WindowManager::onKeyUp(int32_t, int32_t) { return -1; }
int32_t WindowManager::onMouseClick(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onMouseDoubleClick(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onMouseDown(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onMouseUp(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onMouseMove(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onMouseEnter(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onMouseLeave() { return -1; }
int32_t WindowManager::onMouseDwell(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onMouseWheel(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onMouseHWheel(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onPowerChange() { return -1; }
// TUIO contacts arrive at the touch operations with a width and height of 0 and the tracker's
// session id as the id.
int32_t WindowManager::onTouchDown(int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onTouchUp(int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onTouchMove(int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onTouchGesture(int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onRawMouseDown(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onRawMouseUp(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onRawMouseMove(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onRawMouseWheel(int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onDragEnter(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onDragMove(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::onDragLeave() { return -1; }
int32_t WindowManager::onDrop(int32_t, int32_t, const std::string&, const std::string&) { return -1; }
int32_t WindowManager::onDragComplete(int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::startDrag(const std::u16string&) { return -1; }

int32_t WindowManager::setAutoPlayAllowed(bool) { return -1; }
int32_t WindowManager::setGlassMargins(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t WindowManager::applyGlass() { return -1; }
int32_t WindowManager::updateCompositionFlag() { return -1; }

// This setter and the four resize ones below keep the pair exactly as passed, with no check that
// min is not above max. The fields hold -1 until they are first set.
int32_t WindowManager::setDragRangeY(int32_t min, int32_t max) {
  dragMinY = min;
  dragMaxY = max;
  return 0;
}
int32_t WindowManager::setTopResizeRangeY(int32_t min, int32_t max) {
  topResizeMinY = min;
  topResizeMaxY = max;
  return 0;
}
int32_t WindowManager::setBottomResizeRangeY(int32_t min, int32_t max) {
  bottomResizeMinY = min;
  bottomResizeMaxY = max;
  return 0;
}
int32_t WindowManager::setLeftResizeRangeX(int32_t min, int32_t max) {
  leftResizeMinX = min;
  leftResizeMaxX = max;
  return 0;
}
int32_t WindowManager::setRightResizeRangeX(int32_t min, int32_t max) {
  rightResizeMinX = min;
  rightResizeMaxX = max;
  return 0;
}
// Virtual, unlike the band setters, so a back end can add its own work to storing the values.
int32_t WindowManager::setMinimumSize(int32_t minimumWidth, int32_t minimumHeight) {
  minWidth = minimumWidth;
  minHeight = minimumHeight;
  return 0;
}

std::u16string WindowManager::chooseDropFormat(int32_t px, int32_t py, const std::vector<std::u16string>& formats,
                                               const std::u16string& text) {
  // The order of the offer decides: if the second and third names would both be accepted, the
  // second is returned and the third is never asked about.
  for (const std::u16string& format : formats) {
    if (isDropFormatSupported(px, py, format, text)) return format;
  }
  std::string names;
  // Each name brings its own leading comma, so refusing "a" and "b" logs "formats:,a,b", and an
  // empty offer logs nothing after the colon.
  for (const std::u16string& format : formats) names += "," + wideStringToUtf8(format);
  logPrintf(kLogInfo, "Unsupported drop formats:%s", names.c_str());
  return {};
}

bool WindowManager::isDropFormatSupported(int32_t, int32_t, const std::u16string&, const std::u16string&) {
  // With this answer chooseDropFormat() refuses each name and returns an empty string until a
  // derived class overrides the test.
  return false;
}
std::u16string WindowManager::dropText(int32_t, int32_t, const std::u16string&) { return {}; }

namespace {

// The bits a key sets while it is down, and the locks it toggles.
struct ModifierKey {
  int32_t code;
  uint32_t bit;
  // True for the locks, whose bit flips on a press and survives the release; false for keys whose
  // bit lasts only while they are held.
  bool toggles;
};
// Control and alt have a separate code and bit for each side, while shift has a single one.
constexpr ModifierKey kModifierKeys[] = {
    {300, kLockNum, true},           {301, kLockCaps, true},          {302, kLockScroll, true},
    {303, kModifierShift, false},    {304, kModifierRightCtrl, false}, {305, kModifierLeftCtrl, false},
    {306, kModifierRightAlt, false}, {307, kModifierLeftAlt, false},
};

// Null means an ordinary key that leaves buttonState alone. The result points into the constant
// table, so it stays valid and must not be freed.
const ModifierKey* modifierKey(int32_t code) {
  for (const ModifierKey& key : kModifierKeys) {
    if (key.code == code) return &key;
  }
  return nullptr;
}

}  // namespace

bool isModifierKeyCode(int32_t code) { return modifierKey(code) != nullptr; }

// Updates buttonState first and then reports the key, so the event of a modifier already carries
// its own bit. From 0, pressing 303 gives 0x8, pressing 301 then gives 0x1008, and pressing 301
// again returns to 0x8.
int32_t WindowManager::keyDown(int32_t code) {
  // Code 0 stands for no key here: neither the state nor the event operation is touched, and the
  // answer is 0.
  if (code == 0) return 0;
  if (const ModifierKey* key = modifierKey(code)) {
    // A lock flips on each call, so a second keyDown() without a release undoes the first, whereas
    // setting a held modifier's bit twice changes nothing.
    buttonState = key->toggles ? buttonState ^ key->bit : buttonState | key->bit;
  }
  // The key mask lets the lock bits through, which kPointerStateMask leaves out.
  return onKeyDown(code, static_cast<int32_t>(buttonState & kKeyStateMask));
}

int32_t WindowManager::keyUp(int32_t code) {
  if (code == 0) return 0;
  // Lock bits stay, since their release does not end the lock. A held modifier's bit is cleared
  // before the event, so its own release is reported without it.
  if (const ModifierKey* key = modifierKey(code); key != nullptr && !key->toggles) buttonState &= ~key->bit;
  return onKeyUp(code, static_cast<int32_t>(buttonState & kKeyStateMask));
}

// The result of the press is dropped and that of the release returned. A lock code is flipped
// once, by the press.
int32_t WindowManager::keyStroke(int32_t code) {
  keyDown(code);
  return keyUp(code);
}

// Reports a press with the current modifiers but leaves buttonState unchanged, even for a modifier
// code, and does not filter out code 0. A sink value other than 1 takes the ordinary onKeyDown()
// route.
int32_t WindowManager::rawKey(int32_t code, int32_t sink) {
  const auto modifiers = static_cast<int32_t>(buttonState & kKeyStateMask);
  return sink == 1 ? onKeyDownSink(code, modifiers) : onKeyDown(code, modifiers);
}

// With this base answer runOnWindowThread() runs its task directly, so a back end that pumps on a
// particular thread has to override it.
bool WindowManager::onWindowThread() const { return true; }

void WindowManager::runOnWindowThread(TaskQueue::Task task) {
  // Work from the window thread itself must not go through the queue: it would wait for a task
  // that only this same thread can run.
  if (onWindowThread()) {
    task();
    return;
  }
  tasks.runAndWait(std::move(task));
}
// hasFocus() answers through this, so the base window never counts as focused.
bool WindowManager::isForeground() const { return false; }

NativeSurface WindowManager::nativeSurface() const { return {}; }
int32_t WindowManager::recreateWithVisual(const NativeVisual&) { return -1; }

int32_t WindowManager::messageBox(const std::u16string&, const std::u16string&, int32_t) { return -1; }

int32_t WindowManager::setClipboardText(const std::u16string&) { return -1; }
// Returns false and leaves the caller's string as it was.
bool WindowManager::clipboardText(std::u16string&) { return false; }

// 0 means no host was made; the host operations below accept a number and do nothing with it.
int32_t WindowManager::createInputHost(InputCharacterHandler, uintptr_t) { return 0; }
void WindowManager::moveInputHost(int32_t, int32_t, int32_t) {}
void WindowManager::focusInputHost(int32_t) {}
void WindowManager::blurInputHost(int32_t) {}
void WindowManager::destroyInputHost(int32_t) {}

// Removes only the transparent bit and logs only when it was set: 137 (128 + 8 + 1) becomes 129,
// while kDefaultDecorations does not contain the bit and comes back unchanged.
int32_t clearUnsupportedDecorations(int32_t decorations) {
  if ((decorations & kDecorationTransparent) == 0) return decorations;
  logPrintf(kLogInfo, "%s", "Clearing decoration_transparent, not supported.");
  return decorations & ~kDecorationTransparent;
}

}  // namespace quarix
