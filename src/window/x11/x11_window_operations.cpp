// The operations scripts drive on the X window: size, position, states,
// decorations, title, cursor, pointer grab, focus and stacking.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include "support/log.h"
#include "window/event_routing.h"
#include "window/x11/x11_atoms.h"
#include "window/x11/x11_window_manager.h"

namespace quarix {
namespace {

// Each operation records the wanted value in a member, then asks the X server or the window
// manager for it and flushes, so the request leaves without waiting for the pump. Two paths run
// through the code: with a window manager, states are requested and this code leaves `state`
// alone; without one, the window is moved, mapped or unmapped directly and the state is reported
// on the spot. What is asked before the first mapping is kept in flags or properties that
// showWindow() or the window manager picks up.
bool hasBorder(int32_t decorations) { return (decorations & kDecorationBorder) != 0; }

}  // namespace

int32_t X11WindowManager::captureMouse() {
  if (window == 0) return -1;
  // With owner_events False, pointer events are reported relative to this window even when the
  // pointer is outside it. The async modes keep pointer and keyboard events flowing during the
  // grab. The server refuses the grab if, for example, the window isn't viewable or another client
  // holds the pointer; that gives -1.
  const int result = XGrabPointer(display_, window, False,
                                  PointerMotionMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                                      LeaveWindowMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  return result == GrabSuccess ? 0 : -1;
}

int32_t X11WindowManager::releaseMouse() {
  if (window == 0) return -1;
  XUngrabPointer(display_, CurrentTime);
  XFlush(display_);
  return 0;
}

// Kind 0 hides the pointer and kinds 1 to 4 index cursors_; another kind returns -1 and leaves the
// shown cursor as it was, though cursorKind already holds the new value.
int32_t X11WindowManager::setCursor(int32_t kind) {
  cursorKind = kind;
  if (kind == 0) return cursorVisible ? showCursor(false) : 0;
  if (kind < 1 || kind > 4) return -1;
  if (window != 0) XDefineCursor(display_, window, cursors_[static_cast<size_t>(kind)]);
  // A visible kind brings back a pointer that kind 0 hid.
  return cursorVisible ? 0 : showCursor(true);
}

int32_t X11WindowManager::showCursor(bool visible) {
  cursorVisible = visible;
  if (window == 0) return 0;
  const bool hide = !visible;
  // Hide and show requests must stay paired, since the server rejects a show without an earlier
  // hide. cursorHidden_ holds what the server was last told, so showCursor(false) called twice
  // sends one hide.
  if (hide == cursorHidden_) return 0;
  if (hide) {
    XFixesHideCursor(display_, window);
  } else {
    XFixesShowCursor(display_, window);
  }
  cursorHidden_ = hide;
  XFlush(display_);
  return 0;
}

// The size is stored even when fullscreen refuses it with -1.
int32_t X11WindowManager::setSize(int32_t newWidth, int32_t newHeight) {
  width = newWidth;
  height = newHeight;
  if (fullscreen) return -1;
  if (window == 0) return 0;
  // X rejects a zero width or height, so each is raised to at least 1: setSize(0, 300) stores 0 by
  // 300 but requests 1 by 300.
  XResizeWindow(display_, window, static_cast<unsigned>(newWidth > 0 ? newWidth : 1),
                static_cast<unsigned>(newHeight > 0 ? newHeight : 1));
  XFlush(display_);
  return 0;
}

int32_t X11WindowManager::setDecorations(int32_t newDecorations) {
  if (fullscreen) return -1;
  newDecorations = clearUnsupportedDecorations(newDecorations);
  // The composited bit is never kept in `decorations`, whatever the caller passed.
  decorations = newDecorations & ~kDecorationComposited;
  if (window == 0) return 0;
  applyMotifHints();
  changeNetState((decorations & kDecorationNoTaskbar) != 0, atoms_->netWmStateSkipTaskbar);
  // The client area keeps its size: the frame the window manager adds is
  // outside it, and the insets follow from _NET_FRAME_EXTENTS.
  if (!hasBorder(decorations)) insetLeft = insetTop = insetRight = insetBottom = 0;
  XFlush(display_);
  return 0;
}

int32_t X11WindowManager::setTitle(const std::u16string& newTitle) {
  title = newTitle;
  applyTitle();
  // Tests the display rather than the window, because XFlush needs a connection and the
  // constructor may have failed to open one.
  if (display_ != nullptr) XFlush(display_);
  return 0;
}

int32_t X11WindowManager::setPosition(int32_t newX, int32_t newY) {
  x = newX;
  y = newY;
  if (window == 0) return 0;
  if (fullscreen) {
    // In fullscreen the window stays at the origin; the position asked for is only remembered in x
    // and y.
    XMoveWindow(display_, window, 0, 0);
  } else {
    // Sent before the move, so the hints are already on the window when the move request is
    // handled.
    applyNormalHints();
    XMoveWindow(display_, window, newX, newY);
  }
  XFlush(display_);
  return 0;
}

// Before the first mapping only the wish is kept, and showWindow() acts on it.
int32_t X11WindowManager::minimize() {
  if (state == kStateMinimized || window == 0) return 0;
  if (!everMapped_) {
    startMinimized_ = true;
    return 0;
  }
  if (windowManagerRunning_) {
    XIconifyWindow(display_, window, screen_);
  } else {
    // Nobody keeps an icon: the window is withdrawn until it is restored.
    unmappedByMinimize_ = true;
    XUnmapWindow(display_, window);
    // No window manager will announce the new state, so it is reported here with the size
    // unchanged.
    sizeMessage(kStateMinimized, width, height);
  }
  XFlush(display_);
  return 0;
}

int32_t X11WindowManager::maximize() {
  if (state == kStateMaximized || window == 0) return 0;
  if (!everMapped_) {
    startMaximized_ = true;
    // The states are written ahead of the mapping, since a window manager reads a window's initial
    // states when it is first mapped.
    applyInitialStates();
    return 0;
  }
  if (windowManagerRunning_) {
    changeNetState(true, atoms_->netWmStateMaximizedVert, atoms_->netWmStateMaximizedHorz);
  } else {
    // The client rectangle must be saved before the window is resized, as restore() goes back to
    // it when no window manager runs.
    savedX_ = x;
    savedY_ = y;
    savedWidth_ = width;
    savedHeight_ = height;
    state = kStateMaximized;
    if (RoutingHost* host = routingHost()) host->windowStateChanged(state);
    onMaximize();
    XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(DisplayWidth(display_, screen_)),
                      static_cast<unsigned>(DisplayHeight(display_, screen_)));
  }
  XFlush(display_);
  return 0;
}

// Leaves one state per call: a minimised window is mapped again, a maximised one gets its former
// size.
int32_t X11WindowManager::restore() {
  if (state == kStateNormal || window == 0) return 0;
  if (state == kStateMinimized) {
    unmappedByMinimize_ = false;
    startMinimized_ = false;
    XMapRaised(display_, window);
  } else if (windowManagerRunning_) {
    changeNetState(false, atoms_->netWmStateMaximizedVert, atoms_->netWmStateMaximizedHorz);
  } else {
    state = kStateNormal;
    if (RoutingHost* host = routingHost()) host->windowStateChanged(state);
    // Set before the resize request, so it is in place when the server's answer to that request
    // reaches the pump.
    restorePending_ = true;
    XMoveResizeWindow(display_, window, savedX_, savedY_, static_cast<unsigned>(savedWidth_ > 0 ? savedWidth_ : 1),
                      static_cast<unsigned>(savedHeight_ > 0 ? savedHeight_ : 1));
  }
  XFlush(display_);
  return 0;
}

int32_t X11WindowManager::focus(bool take) {
  if (window == 0) return -1;
  if (!take) {
    // Giving up the focus hands it to whichever window is under the pointer, not to a particular
    // one.
    XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
    XFlush(display_);
    return 0;
  }
  XRaiseWindow(display_, window);
  // A window manager decides on focus itself, so it is asked with _NET_ACTIVE_WINDOW, sent to the
  // root window where it listens; the 1 in data marks the request as coming from an ordinary
  // application. Without one the focus is set directly, and only when mapped, because the server
  // raises an error for a window that isn't viewable.
  if (windowManagerRunning_ && mapped_) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atoms_->netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    XSendEvent(display_, RootWindow(display_, screen_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
  } else if (mapped_) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  }
  XFlush(display_);
  return 0;
}

int32_t X11WindowManager::toFront() {
  if (window == 0) return -1;
  XRaiseWindow(display_, window);
  XFlush(display_);
  return 0;
}

int32_t X11WindowManager::toBack() {
  if (window == 0) return -1;
  // The above state goes first; while it is set, a window manager would keep the window over
  // ordinary ones despite the lowering.
  changeNetState(false, atoms_->netWmStateAbove);
  XLowerWindow(display_, window);
  XFlush(display_);
  return 0;
}

int32_t X11WindowManager::toFrontmost() {
  if (window == 0) return -1;
  changeNetState(true, atoms_->netWmStateAbove);
  XRaiseWindow(display_, window);
  XFlush(display_);
  return 0;
}

// Changes that must hold at the first appearance are sent before XMapRaised. An invisible window
// returns 0 and stays unmapped.
int32_t X11WindowManager::showWindow() {
  if (window == 0) return -1;
  if ((decorations & kDecorationInvisible) != 0) return 0;
  if (fullscreen && !windowManagerRunning_) {
    // Nobody honours _NET_WM_STATE_FULLSCREEN: cover the display ourselves.
    XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(DisplayWidth(display_, screen_)),
                      static_cast<unsigned>(DisplayHeight(display_, screen_)));
  }
  if (startMinimized_ && !everMapped_) {
    if (!windowManagerRunning_) {
      // Nobody keeps an icon: the window stays unmapped until restored.
      unmappedByMinimize_ = true;
      sizeMessage(kStateMinimized, width, height);
      return 0;
    }
    // A window manager reads the initial state from WM_HINTS at mapping time, so IconicState makes
    // the XMapRaised below produce an icon instead of a shown window.
    XWMHints* hints = XAllocWMHints();
    if (hints != nullptr) {
      hints->flags = StateHint;
      hints->initial_state = IconicState;
      XSetWMHints(display_, window, hints);
      XFree(hints);
    }
  }
  if (startMaximized_ && !everMapped_ && !windowManagerRunning_) {
    XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(DisplayWidth(display_, screen_)),
                      static_cast<unsigned>(DisplayHeight(display_, screen_)));
  }
  XMapRaised(display_, window);
  XFlush(display_);
  return 0;
}

int32_t X11WindowManager::setFullscreen(bool on) {
  const int32_t result = WindowManager::setFullscreen(on);
  // Until the first mapping the state and border hints are written as properties, for the window
  // manager to find when the window appears.
  if (result == 0 && window != 0 && !everMapped_) {
    applyInitialStates();
    applyMotifHints();
  }
  return result;
}

}  // namespace quarix
