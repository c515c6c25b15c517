#pragma once
// The window on X11: one Xlib window, its properties for the window
// manager (class, title, decorations, states, minimum size), its cursors
// and pointer grab, and the pump that turns X events into the event
// operations. Xlib is used on the window thread only; other threads hand
// work to it through the task queue.

#include <array>
#include <cstdint>
#include <map>
#include <pthread.h>
#include <string>
#include <vector>

#include "platform/page_host.h"
#include "window/pointer_gestures.h"
#include "window/window_manager.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
typedef struct _XIM* XIM;
typedef struct _XIC* XIC;

namespace quarix {

class RoutingHost;
struct X11Atoms;
struct X11InputState;
class X11DropTarget;
class X11DragSource;
class RemoteControlReader;

class X11WindowManager : public WindowManager {
public:
  // Opens the display and makes the window (unmapped) with the screen's
  // default visual. Without a display, or when the server refuses the
  // window, the object has no window (window is 0, the reason logged before
  // the fatal line) and every window operation acts on none.
  X11WindowManager(int32_t x, int32_t y, int32_t width, int32_t height, int32_t decorations);
  ~X11WindowManager() override;

  int32_t captureMouse() override;
  int32_t releaseMouse() override;
  int32_t setCursor(int32_t kind) override;
  int32_t showCursor(bool visible) override;
  int32_t setSize(int32_t width, int32_t height) override;
  int32_t setDecorations(int32_t decorations) override;
  int32_t setTitle(const std::u16string& title) override;
  int32_t setPosition(int32_t x, int32_t y) override;
  int32_t minimize() override;
  int32_t maximize() override;
  int32_t restore() override;
  int32_t pumpMessages() override;
  int32_t focus(bool take) override;
  int32_t toFront() override;
  int32_t toBack() override;
  int32_t toFrontmost() override;
  int32_t showWindow() override;
  int32_t setAutoPlayAllowed(bool allowed) override;
  int32_t updateCompositionFlag() override;
  int32_t setMinimumSize(int32_t minWidth, int32_t minHeight) override;
  int32_t setFullscreen(bool on) override;
  bool onWindowThread() const override;

  NativeSurface nativeSurface() const override;
  int32_t recreateWithVisual(const NativeVisual& visual) override;

  int32_t messageBox(const std::u16string& caption, const std::u16string& text, int32_t type) override;
  int32_t setClipboardText(const std::u16string& text) override;
  bool clipboardText(std::u16string& text) override;

  int32_t createInputHost(InputCharacterHandler handler, uintptr_t owner) override;
  void moveInputHost(int32_t host, int32_t x, int32_t y) override;
  void focusInputHost(int32_t host) override;
  void blurInputHost(int32_t host) override;
  void destroyInputHost(int32_t host) override;

  // Whether a window manager runs on the display (one answers
  // _NET_SUPPORTING_WM_CHECK).
  bool hasWindowManager() const { return windowManagerRunning_; }

  // The server's touch events on the window (XInput 2.2); false when the
  // server has no such events. Kept across a change of visual.
  bool selectTouch(bool on);
  // What the window has selected of the input extension (tests).
  std::vector<int> selectedInputEvents() const;
  // One event of the input extension, as the pump hands it on (the
  // cookie's data already fetched); true when it was one of ours.
  bool handleInputEvent(int type, const void* data);

  // Pointer or touch input that a child window's content took, at that
  // point of the client area: it goes the way the window's own would.
  void handleChildInput(const platform::PageInput& input, int32_t clientX, int32_t clientY);

  int32_t startDrag(const std::u16string& text) override;
  // Whether a drag the window started still runs (tests).
  bool dragging() const;

protected:
  bool isForeground() const override { return hasFocus_; }

private:
  bool createWindow(unsigned long visualId, int depth);
  void destroyWindow();
  void applyClassAndProtocols();
  void applyTitle();
  void applyMotifHints();
  void applyNormalHints();
  void applyInitialStates();
  void changeNetState(bool add, unsigned long first, unsigned long second = 0);
  bool windowManagerAnswers();
  void readFrameExtents();
  void readNetState();
  void readWorkArea();
  void readDisplaySize();
  void openInputContext();
  // Input hosts (x11_input_hosts.cpp).
  struct InputHost {
    unsigned long window = 0;
    XIC context = nullptr;
    InputCharacterHandler handler = nullptr;
    uintptr_t owner = 0;
    bool mapped = false;
  };
  InputHost* inputHostOf(unsigned long xWindow);
  // Key and focus events of a host window; false for another window's.
  bool handleInputHostEvent(XEvent& event);
  // Gives the host asked for the keyboard focus once the window has it.
  void focusWantedInputHost();
  void destroyInputHosts();

  // The pump's handlers.
  void handleEvent(XEvent& event);
  void handleConfigure(XEvent& event);
  void handleClientMessage(XEvent& event);
  // Keys route as the window's; the characters of `context` go to the host
  // that owns it, else to every live layer.
  void handleKey(XEvent& event, bool press, XIC context, const InputHost* host);
  // The key's down as the window takes it (a command key's stroke, or the
  // key code's down); false when no text should follow: a command key, or
  // a modifier key from a page (whose key-up the window never sees).
  bool keyDownOf(XEvent& event, bool fromPage);
  void handleButton(XEvent& event, bool press);
  void handlePointer(int32_t clientX, int32_t clientY);
  void handleLeave();
  void handleSelectionRequest(XEvent& event);
  void handleProperty(XEvent& event);
  void sizeMessage(int32_t kind, int32_t newWidth, int32_t newHeight);
  void startMoveResize(int32_t direction, int32_t rootX, int32_t rootY);
  void toLogical(int32_t clientX, int32_t clientY);
  void updateScreenSaver();
  RoutingHost* routingHost() const;
  void openXInput();
  bool handleGenericEvent(XEvent& event);
  void closeXInput();
  void reselectTouch();
  void flushRawMoves();

  Display* display_ = nullptr;
  int screen_ = 0;
  unsigned long visualId_ = 0;
  int depth_ = 0;
  unsigned long colormap_ = 0;
  X11Atoms* atoms_ = nullptr;
  std::array<unsigned long, 5> cursors_{};
  XIM inputMethod_ = nullptr;
  XIC inputContext_ = nullptr;
  pthread_t windowThread_{};
  bool mapped_ = false;
  bool everMapped_ = false;
  bool hasFocus_ = false;
  bool cursorHidden_ = false;
  bool windowManagerRunning_ = false;
  bool screenSaverSuspended_ = false;
  bool unmappedByMinimize_ = false;
  // Asked for before the window was first shown.
  bool startMinimized_ = false;
  bool startMaximized_ = false;
  // The client size the server last reported: a configure that repeats it
  // (a move, or the old size answered after a new one was asked for) is
  // no resize.
  int32_t reportedWidth_ = 0, reportedHeight_ = 0;
  // Left maximised: the size that follows is the restore's one resize.
  bool restorePending_ = false;
  // Without a window manager, maximize covers the display and restore
  // returns to this client rectangle.
  int32_t savedX_ = 0, savedY_ = 0, savedWidth_ = 0, savedHeight_ = 0;
  int randrEventBase_ = -1;
  DoubleClickDetector doubleClicks_;
  DwellDetector dwell_;
  std::u16string clipboard_;
  bool ownsClipboard_ = false;
  std::map<int32_t, InputHost> inputHosts_;
  int32_t nextInputHost_ = 1;
  // The host that should have the keyboard focus (0: the window itself),
  // and whether it is still to get it.
  int32_t focusedInputHost_ = 0;
  bool inputHostFocusPending_ = false;
  X11InputState* input_ = nullptr;
  X11DropTarget* dropTarget_ = nullptr;
  X11DragSource* dragSource_ = nullptr;
  RemoteControlReader* remotes_ = nullptr;
};

}  // namespace quarix
