#pragma once
// The engine's one window and its input source, seen without the platform:
// the window's state, the operations that need no platform (the switches
// that must be set before the renderer exists, the quit request, the drag
// and resize bands, the drop-format choice) and the main loop. Every other
// operation answers -1 here; the platform back end (x11/) implements them
// and the routing class turns the event operations into script events.

#include <cstdint>
#include <string>
#include <vector>

#include "window/native_surface.h"
#include "window/task_queue.h"

namespace quarix {

class Renderer;
class MainLoopHost;
class FramePresenter;

// Bits of buttonState.
inline constexpr uint32_t kButtonLeft = 0x1;
inline constexpr uint32_t kButtonMiddle = 0x2;
inline constexpr uint32_t kButtonRight = 0x4;
inline constexpr uint32_t kModifierShift = 0x8;
inline constexpr uint32_t kModifierLeftCtrl = 0x20;
inline constexpr uint32_t kModifierRightCtrl = 0x40;
inline constexpr uint32_t kModifierLeftAlt = 0x80;
inline constexpr uint32_t kModifierRightAlt = 0x100;
inline constexpr uint32_t kLockNum = 0x800;
inline constexpr uint32_t kLockCaps = 0x1000;
inline constexpr uint32_t kLockScroll = 0x2000;
// What pointer events and key events carry of buttonState.
inline constexpr uint32_t kPointerStateMask = 0xFF07EF;
inline constexpr uint32_t kKeyStateMask = 0xFF3FEF;

// The decoration bits of the WINDOW record.
inline constexpr int32_t kDecorationBorder = 1;
inline constexpr int32_t kDecorationDropShadow = 2;
inline constexpr int32_t kDecorationTransparent = 8;
inline constexpr int32_t kDecorationNoTaskbar = 16;
inline constexpr int32_t kDecorationInvisible = 32;
inline constexpr int32_t kDecorationComposited = 64;
inline constexpr int32_t kDecorationTitleBar = 128;

// Decorations without decoration_transparent (logged when it was asked
// for): glass over the whole window needs Direct3D 10 with desktop
// composition, which this platform does not have.
int32_t clearUnsupportedDecorations(int32_t decorations);

// Whether the engine's key code is one of the shift, control, alt or lock
// keys, whose state the window keeps.
bool isModifierKeyCode(int32_t code);
inline constexpr int32_t kDecorationIcon = 512;
inline constexpr int32_t kDecorationTitle = 1024;
inline constexpr int32_t kDecorationMinimize = 2048;
inline constexpr int32_t kDecorationMaximize = 4096;
inline constexpr int32_t kDecorationFixedSize = 16384;
inline constexpr int32_t kDefaultDecorations = 16001;

// Window states.
inline constexpr int32_t kStateNone = 0;
inline constexpr int32_t kStateNormal = 1;
inline constexpr int32_t kStateMinimized = 2;
inline constexpr int32_t kStateMaximized = 3;

class WindowManager {
public:
  WindowManager(int32_t x, int32_t y, int32_t width, int32_t height, int32_t decorations);
  virtual ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // --- Platform operations (base: -1) ---
  virtual int32_t captureMouse();
  virtual int32_t releaseMouse();
  virtual int32_t setCursor(int32_t kind);
  virtual int32_t showCursor(bool visible);
  virtual int32_t setSize(int32_t width, int32_t height);
  virtual int32_t setDecorations(int32_t decorations);
  virtual int32_t setTitle(const std::u16string& title);
  virtual int32_t setPosition(int32_t x, int32_t y);
  virtual int32_t minimize();
  virtual int32_t maximize();
  virtual int32_t restore();
  virtual int32_t pumpMessages();
  // The main loop: returns 0 once a turn ends with quitRequested set.
  virtual int32_t run();
  virtual int32_t setFullscreen(bool on);
  virtual int32_t setVsync(bool on);
  virtual int32_t setFsaa(bool on);
  virtual int32_t focus(bool take);
  virtual int32_t toFront();
  virtual int32_t toBack();
  virtual int32_t toFrontmost();
  // Maps the window (the renderer's first present calls it).
  virtual int32_t showWindow();

  // --- Event operations (base: -1 without effect, onClose sets quitRequested) ---
  virtual int32_t onClose();
  virtual int32_t onResize(int32_t width, int32_t height);
  virtual int32_t onActivate();
  virtual int32_t onDeactivate();
  virtual int32_t onMove(int32_t x, int32_t y);
  virtual int32_t onMinimize();
  virtual int32_t onMaximize();
  virtual int32_t onRestore();
  virtual int32_t onDriveMount(const std::string& drive);
  virtual int32_t onDriveUnmount(const std::string& drive);
  virtual int32_t onLocaleChange();
  virtual int32_t onDisplayChange();
  virtual int32_t onCompositionChange();
  virtual int32_t onKeyPress(int32_t character, int32_t modifiers);
  virtual int32_t onKeyDown(int32_t code, int32_t modifiers);
  virtual int32_t onKeyDownSink(int32_t code, int32_t modifiers);
  virtual int32_t onKeyUp(int32_t code, int32_t modifiers);
  virtual int32_t onMouseClick(int32_t x, int32_t y, int32_t buttons);
  virtual int32_t onMouseDoubleClick(int32_t x, int32_t y, int32_t buttons);
  virtual int32_t onMouseDown(int32_t x, int32_t y, int32_t buttons);
  virtual int32_t onMouseUp(int32_t x, int32_t y, int32_t buttons);
  virtual int32_t onMouseMove(int32_t x, int32_t y, int32_t buttons);
  virtual int32_t onMouseEnter(int32_t x, int32_t y, int32_t buttons);
  virtual int32_t onMouseLeave();
  virtual int32_t onMouseDwell(int32_t x, int32_t y, int32_t buttons);
  virtual int32_t onMouseWheel(int32_t x, int32_t y, int32_t buttons, int32_t delta);
  virtual int32_t onMouseHWheel(int32_t x, int32_t y, int32_t buttons, int32_t delta);
  virtual int32_t onPowerChange();
  // Touch contacts in client coordinates; a gesture carries its kind as id.
  virtual int32_t onTouchDown(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id);
  virtual int32_t onTouchUp(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id);
  virtual int32_t onTouchMove(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id);
  virtual int32_t onTouchGesture(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind);
  // Each physical mouse on its own: buttons carry the device's bit
  // (0x10000 << index) and the raw button bits shared by all mice.
  virtual int32_t onRawMouseDown(int32_t x, int32_t y, int32_t buttons, int32_t extra);
  virtual int32_t onRawMouseUp(int32_t x, int32_t y, int32_t buttons, int32_t extra);
  virtual int32_t onRawMouseMove(int32_t x, int32_t y, int32_t buttons, int32_t extra);
  virtual int32_t onRawMouseWheel(int32_t x, int32_t y, int32_t buttons, int32_t extra, int32_t delta);
  // A drag over the window from another program, in client coordinates;
  // only once a format was chosen (chooseDropFormat).
  virtual int32_t onDragEnter(int32_t x, int32_t y, int32_t buttons);
  virtual int32_t onDragMove(int32_t x, int32_t y, int32_t buttons);
  virtual int32_t onDragLeave();
  // Format and text in UTF-8.
  virtual int32_t onDrop(int32_t x, int32_t y, const std::string& format, const std::string& text);
  // A drag the window started (startDrag) has ended; at the pointer's client point.
  virtual int32_t onDragComplete(int32_t x, int32_t y, int32_t buttons);
  // Drags a text out of the window: returns at once, the drag runs in the
  // pump and onDragComplete tells its end. 0; -1 when no drag can start.
  virtual int32_t startDrag(const std::u16string& text);

  // --- Platform services (base: -1) ---
  virtual int32_t setAutoPlayAllowed(bool allowed);
  virtual int32_t setGlassMargins(int32_t left, int32_t right, int32_t top, int32_t bottom);
  virtual int32_t applyGlass();
  virtual int32_t updateCompositionFlag();

  // --- Bands and minimum size: stored as given, 0 ---
  int32_t setDragRangeY(int32_t min, int32_t max);
  int32_t setTopResizeRangeY(int32_t min, int32_t max);
  int32_t setBottomResizeRangeY(int32_t min, int32_t max);
  int32_t setLeftResizeRangeX(int32_t min, int32_t max);
  int32_t setRightResizeRangeX(int32_t min, int32_t max);
  virtual int32_t setMinimumSize(int32_t minWidth, int32_t minHeight);

  // --- Drop formats ---
  // The first offered name the scripts accept; empty (and a log line) for none.
  std::u16string chooseDropFormat(int32_t x, int32_t y, const std::vector<std::u16string>& formats,
                                  const std::u16string& text);
  // Base: no script is asked, so nothing is welcome.
  virtual bool isDropFormatSupported(int32_t x, int32_t y, const std::u16string& format, const std::u16string& text);
  virtual std::u16string dropText(int32_t x, int32_t y, const std::u16string& format);

  // --- Keyboard translation entry points (the back end feeds them) ---
  int32_t keyDown(int32_t code);
  int32_t keyUp(int32_t code);
  int32_t keyStroke(int32_t code);
  int32_t rawKey(int32_t code, int32_t sink);

  // --- Work for the window thread ---
  // Whether the window has the keyboard focus (keys of other windows are
  // background keys).
  bool hasFocus() const { return isForeground(); }
  // Whether the calling thread is the one that pumps this window.
  virtual bool onWindowThread() const;
  // Runs the work on the window thread: at once when called there, else
  // through the pump's task queue, waiting until it has run.
  void runOnWindowThread(TaskQueue::Task task);
  TaskQueue tasks;

  // --- The renderer's meeting point ---
  virtual NativeSurface nativeSurface() const;
  virtual int32_t recreateWithVisual(const NativeVisual& visual);

  // A modal message box over the window: the answer (1 OK, 2 cancel, ...),
  // or -1 when the back end has none.
  virtual int32_t messageBox(const std::u16string& caption, const std::u16string& text, int32_t type);

  // The clipboard (X selections on Linux); base: none.
  virtual int32_t setClipboardText(const std::u16string& text);
  virtual bool clipboardText(std::u16string& text);

  // --- Input hosts: a text field's own small window ---
  // An invisible 1 x 1 child window with an input context of its own: while
  // it has the keyboard focus, its key presses and releases route as the
  // window's, and the characters input methods give in it go to `handler`
  // with `owner` (not to every layer). 0 when there is no window.
  using InputCharacterHandler = void (*)(uintptr_t owner, int32_t character, int32_t modifiers);
  virtual int32_t createInputHost(InputCharacterHandler handler, uintptr_t owner);
  virtual void moveInputHost(int32_t host, int32_t x, int32_t y);
  // Takes the keyboard focus: now when the window has it, else when it gets it.
  virtual void focusInputHost(int32_t host);
  // The window takes the keyboard focus back when the host has it.
  virtual void blurInputHost(int32_t host);
  virtual void destroyInputHost(int32_t host);

  // The process-wide turn counter of the main loop.
  static int32_t turnCount();

  // Fields (see the data model of the window).
  Renderer* renderer = nullptr;
  void* instance = nullptr;
  unsigned long window = 0;
  uint32_t style = 0, extendedStyle = 0;
  int32_t insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
  int32_t state = kStateNone;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  int32_t bitsPerPixel = 32;
  int32_t decorations = kDefaultDecorations;
  std::u16string title = u"Glimmerdesk Viewer";
  int32_t cursorKind = 1;
  bool cursorVisible = true;
  bool fullscreen = false, vsync = false, fsaa = false;
  bool quitRequested = false;
  bool pointerInside = false;
  bool autoPlayAllowed = true;
  int32_t pointerX = 0, pointerY = 0;
  uint32_t buttonState = 0;
  uint32_t rawButtonState = 0;
  int32_t dragMinY = -1, dragMaxY = -1;
  int32_t topResizeMinY = -1, topResizeMaxY = -1;
  int32_t bottomResizeMinY = -1, bottomResizeMaxY = -1;
  int32_t leftResizeMinX = -1, leftResizeMaxX = -1;
  int32_t rightResizeMinX = -1, rightResizeMaxX = -1;
  int32_t minWidth = 0, minHeight = 0;

protected:
  // One turn of the main loop (public for the benchmark through runTurns).
  void runTurn(MainLoopHost& host, FramePresenter* presenter);
  // The foreground test of the frame-rate step: the window has the focus.
  virtual bool isForeground() const;

private:
  int32_t preCreationSwitch(bool& field, bool on, const char* refusal);
  friend int32_t runMainLoopTurns(WindowManager& manager, int32_t turns);
};

// Runs `turns` turns of the loop without presenting (benchmarks and tests).
int32_t runMainLoopTurns(WindowManager& manager, int32_t turns);

}  // namespace quarix
