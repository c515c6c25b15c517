// The pump: X events become the event operations of the window, at most
// about 10 ms of them per turn, then the dwell check and the work other
// threads handed to the window thread.
#include <cmath>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "support/clock.h"
#include "support/text_encoding.h"
#include "window/band_hit_test.h"
#include "window/event_routing.h"
#include "window/x11/keysym_table.h"
#include "window/x11/x11_atoms.h"
#include "window/x11/x11_child_windows.h"
#include "window/x11/x11_drag_source.h"
#include "window/x11/x11_drop_target.h"
#include "window/x11/x11_window_manager.h"

namespace quarix {

namespace {

constexpr uint32_t kPumpBudgetMs = 10;
constexpr int32_t kWheelStep = 120;
// Directions of _NET_WM_MOVERESIZE.
constexpr int32_t kMoveResizeTopLeft = 0, kMoveResizeTop = 1, kMoveResizeTopRight = 2, kMoveResizeRight = 3,
                  kMoveResizeBottomRight = 4, kMoveResizeBottom = 5, kMoveResizeBottomLeft = 6,
                  kMoveResizeLeft = 7, kMoveResizeMove = 8;
// A kind for sizeMessage that must differ from the three state values tested there, so that the
// state stays as it is and only onResize follows.
constexpr int32_t kSizeOnly = 0;

// Gives 0 for a button the window does not track, which handleButton takes as a reason to ignore
// the event.
uint32_t buttonBit(unsigned int button) {
  switch (button) {
    case Button1: return kButtonLeft;
    case Button2: return kButtonMiddle;
    case Button3: return kButtonRight;
    default: return 0;
  }
}

// The client area gives -1, not 0, because 0 is a real direction (the top left corner); callers
// must test for >= 0.
int32_t moveResizeDirection(BandHit hit) {
  switch (hit) {
    case BandHit::Caption: return kMoveResizeMove;
    case BandHit::Top: return kMoveResizeTop;
    case BandHit::TopLeft: return kMoveResizeTopLeft;
    case BandHit::TopRight: return kMoveResizeTopRight;
    case BandHit::Left: return kMoveResizeLeft;
    case BandHit::Right: return kMoveResizeRight;
    case BandHit::Bottom: return kMoveResizeBottom;
    case BandHit::BottomLeft: return kMoveResizeBottomLeft;
    case BandHit::BottomRight: return kMoveResizeBottomRight;
    case BandHit::Client: break;
  }
  return -1;
}

}  // namespace

int32_t X11WindowManager::pumpMessages() {
  if (display_ == nullptr) {
    // Without a display there are no events, but work handed over by other threads must still run.
    tasks.drain();
    return 0;
  }
  const uint32_t start = currentMilliseconds();
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // The input method sees each event first; one it has taken, such as a key that is part of a
    // composition, must not reach the window as well.
    if (XFilterEvent(&event, None)) continue;
    handleEvent(event);
    // The time is checked after an event, so a turn that finds one always gets through at least
    // one. What is left stays in Xlib's queue for the next turn, and the work below is not starved
    // by a flood of events.
    if (currentMilliseconds() - start > kPumpBudgetMs) break;
  }
  flushRawMoves();
  focusWantedInputHost();
  if (dragSource_ != nullptr) dragSource_->poll(currentMilliseconds());
  if (pointerInside && dwell_.poll(currentMilliseconds())) {
    onMouseDwell(pointerX, pointerY, static_cast<int32_t>(buttonState & kPointerStateMask));
  }
  updateScreenSaver();
  tasks.drain();
  // Requests made during the turn may still sit in Xlib's buffer; this sends them now rather than
  // at some later call that happens to flush.
  XFlush(display_);
  return 0;
}

void X11WindowManager::handleEvent(XEvent& event) {
  // A running drag holds the pointer and keyboard, so it gets the first look at each event, before
  // those events could count as ordinary window input.
  if (dragSource_ != nullptr && dragSource_->handleEvent(event)) return;
  // A generic event has no window field, so it must be handled before the comparisons with
  // xany.window further down.
  if (event.type == GenericEvent) {
    handleGenericEvent(event);
    return;
  }
  if (randrEventBase_ >= 0 && event.type == randrEventBase_ + RRScreenChangeNotify) {
    // Xlib caches the screen's size and learns the new one only through this call, so it precedes
    // the reads. onDisplayChange comes last, when the new figures are in place.
    XRRUpdateConfiguration(&event);
    readDisplaySize();
    readWorkArea();
    onDisplayChange();
    return;
  }
  // The keyboard mapping, selection requests and root properties are not
  // events of the window itself.
  if (event.type == MappingNotify) {
    // Without the refresh, key lookups would go on using the cached old layout.
    if (event.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&event.xmapping);
    return;
  }
  // The input hosts have windows of their own, so their events must be offered here, before the
  // filter on the main window drops them.
  if (!inputHosts_.empty() && handleInputHostEvent(event)) return;
  if (event.type == Expose && event.xexpose.window != window) {
    x11ChildWindowExposed(static_cast<uint32_t>(event.xexpose.window));
    return;
  }
  // Property changes are let through because the root window's matter too; handleProperty sorts
  // them by window. For a selection request the field compared here is the selection's owner.
  if (event.xany.window != window && event.type != SelectionRequest && event.type != PropertyNotify) return;
  switch (event.type) {
    case ConfigureNotify: handleConfigure(event); break;
    case MapNotify:
      mapped_ = true;
      everMapped_ = true;
      // With no window manager running nobody else would carry out a maximised start, so the
      // window takes the display's size itself. Otherwise the first map, or one after being
      // minimised, reports a normal window; a map in another state reports nothing.
      if (state == kStateNone && startMaximized_ && !windowManagerRunning_) {
        sizeMessage(kStateMaximized, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_));
      } else if (state == kStateNone || state == kStateMinimized) {
        sizeMessage(kStateNormal, width, height);
      }
      break;
    case UnmapNotify:
      mapped_ = false;
      break;
    case FocusIn:
      // A keyboard grab and its end also produce focus events, though the focus itself stays put;
      // passing them on would deactivate the window for the length of a grab.
      if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
      // These details tell of focus that merely follows the pointer, or that moves between this
      // window and a child of it. Neither activates the window.
      if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior) break;
      if (inputContext_ != nullptr) XSetICFocus(inputContext_);
      if (!hasFocus_) {
        hasFocus_ = true;
        onActivate();
      }
      // A text field's host had the focus before the window lost it.
      inputHostFocusPending_ = focusedInputHost_ != 0;
      break;
    case FocusOut:
      if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
      if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior) break;
      if (inputContext_ != nullptr) XUnsetICFocus(inputContext_);
      if (hasFocus_) {
        hasFocus_ = false;
        onDeactivate();
      }
      break;
    case ClientMessage: handleClientMessage(event); break;
    case EnterNotify:
      if (event.xcrossing.mode == NotifyNormal) handlePointer(event.xcrossing.x, event.xcrossing.y);
      break;
    case LeaveNotify:
      // NotifyInferior means the pointer went into a child window, which is still inside this one.
      if (event.xcrossing.mode == NotifyNormal && event.xcrossing.detail != NotifyInferior) handleLeave();
      break;
    case MotionNotify: handlePointer(event.xmotion.x, event.xmotion.y); break;
    case ButtonPress: handleButton(event, true); break;
    case ButtonRelease: handleButton(event, false); break;
    case KeyPress: handleKey(event, true, inputContext_, nullptr); break;
    case KeyRelease: handleKey(event, false, inputContext_, nullptr); break;
    case PropertyNotify: handleProperty(event); break;
    case SelectionRequest: handleSelectionRequest(event); break;
    case SelectionNotify:
      if (dropTarget_ != nullptr) dropTarget_->handleSelectionNotify(event.xselection);
      break;
    case SelectionClear:
      ownsClipboard_ = false;
      break;
    default: break;
  }
}

void X11WindowManager::handleConfigure(XEvent& event) {
  const int32_t newWidth = event.xconfigure.width, newHeight = event.xconfigure.height;
  Window child = 0;
  int rootX = 0, rootY = 0;
  // A window manager usually puts the window inside a frame, and the event's own x and y can then
  // be relative to that frame. Translating the corner (0, 0) gives the position on the root window
  // in either case.
  XTranslateCoordinates(display_, window, RootWindow(display_, screen_), 0, 0, &rootX, &rootY, &child);
  if (rootX != x || rootY != y) {
    x = rootX;
    y = rootY;
    onMove(x, y);
  }
  // A plain move also arrives as a configure; with the size unchanged there is nothing more to
  // report.
  if (newWidth == reportedWidth_ && newHeight == reportedHeight_) return;
  reportedWidth_ = newWidth;
  reportedHeight_ = newHeight;
  if (state == kStateNone) {
    // Not shown yet: the first map reports the size with its one resize.
    width = newWidth;
    height = newHeight;
    return;
  }
  // Second half of leaving the maximised state, begun in readNetState. If a window of 1920x1080
  // goes back to 800x600, the state changes there first, and this configure stores 800x600 before
  // onRestore runs, with no onResize.
  if (restorePending_) {
    restorePending_ = false;
    width = newWidth;
    height = newHeight;
    onRestore();
    return;
  }
  sizeMessage(kSizeOnly, newWidth, newHeight);
}

// Sets the fields first, then tells the host, then runs the window's own event, so that each of
// them sees the new state and size. Minimising keeps the last width and height for the later
// restore. Normal ends with onRestore alone, while maximised goes on to onResize as well.
void X11WindowManager::sizeMessage(int32_t kind, int32_t newWidth, int32_t newHeight) {
  RoutingHost* host = routingHost();
  if (kind == kStateMinimized) {
    state = kStateMinimized;
    if (host != nullptr) host->windowStateChanged(state);
    onMinimize();
    return;
  }
  width = newWidth;
  height = newHeight;
  if (kind == kStateNormal) {
    state = kStateNormal;
    if (host != nullptr) host->windowStateChanged(state);
    onRestore();
    return;
  }
  if (kind == kStateMaximized) {
    state = kStateMaximized;
    if (host != nullptr) host->windowStateChanged(state);
    onMaximize();
  }
  onResize(width, height);
}

void X11WindowManager::handleClientMessage(XEvent& event) {
  // Drag-and-drop messages are client messages too, but with their own types, so the drop target
  // is asked before anything that is not WM_PROTOCOLS is discarded.
  if (dropTarget_ != nullptr && dropTarget_->handleClientMessage(event.xclient)) return;
  if (event.xclient.message_type != atoms_->wmProtocols) return;
  const auto protocol = static_cast<Atom>(event.xclient.data.l[0]);
  if (protocol == atoms_->wmDeleteWindow) {
    onClose();
    return;
  }
  if (protocol == atoms_->netWmPing) {
    // The window manager checks that the program still responds. The reply is the same event sent
    // back to the root window, with only the window field changed.
    event.xclient.window = RootWindow(display_, screen_);
    XSendEvent(display_, event.xclient.window, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  }
}

void X11WindowManager::handleProperty(XEvent& event) {
  if (event.xproperty.window == RootWindow(display_, screen_)) {
    if (event.xproperty.atom == atoms_->netWorkarea) readWorkArea();
    // This property changes when a window manager starts or goes, and the maximised start and the
    // borderless move both depend on the result.
    if (event.xproperty.atom == atoms_->netSupportingWmCheck) windowManagerRunning_ = windowManagerAnswers();
    return;
  }
  if (event.xproperty.window != window) return;
  if (event.xproperty.atom == atoms_->netFrameExtents) readFrameExtents();
  if (event.xproperty.atom == atoms_->netWmState || event.xproperty.atom == atoms_->wmState) readNetState();
}

// The window manager says what the window is: minimised (hidden),
// maximised (both directions), or neither.
void X11WindowManager::readNetState() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool hidden = false, vertical = false, horizontal = false;
  // Atoms come back as an array of long-sized values, which is why the format must be 32 before
  // the cast to Atom. If the property is missing or unreadable, all three flags stay false and the
  // window counts as neither hidden nor maximised.
  if (XGetWindowProperty(display_, window, atoms_->netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    const Atom* states = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      hidden = hidden || states[i] == atoms_->netWmStateHidden;
      vertical = vertical || states[i] == atoms_->netWmStateMaximizedVert;
      horizontal = horizontal || states[i] == atoms_->netWmStateMaximizedHorz;
    }
  }
  if (data != nullptr) XFree(data);
  if (hidden) {
    if (state != kStateMinimized) sizeMessage(kStateMinimized, width, height);
    return;
  }
  // Before the first map the state is left alone, so that MapNotify can make the first report of
  // state and size.
  if (!everMapped_) return;
  RoutingHost* host = routingHost();
  if (vertical && horizontal) {
    // The new size follows in its own configure, which posts the resize.
    if (state == kStateMaximized) return;
    state = kStateMaximized;
    if (host != nullptr) host->windowStateChanged(state);
    onMaximize();
    return;
  }
  if (state == kStateMinimized) {
    sizeMessage(kStateNormal, width, height);
    return;
  }
  // The restored size is not known yet, so onRestore is put off until handleConfigure receives it.
  // The state and the host are updated at once.
  if (state == kStateMaximized) {
    state = kStateNormal;
    if (host != nullptr) host->windowStateChanged(state);
    restorePending_ = true;
  }
}

void X11WindowManager::toLogical(int32_t clientX, int32_t clientY) {
  float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0, windowScaleX = 1, windowScaleY = 1;
  if (RoutingHost* host = routingHost()) host->pointerMapping(scaleX, scaleY, offsetX, offsetY, windowScaleX, windowScaleY);
  auto convert = [](int32_t value, float scale, float offset, float windowScale) {
    // Takes off the scale, then the offset, then the window scale. For example 300 with scale 2,
    // offset 50 and window scale 0.5 gives (150 - 50) / 0.5 = 200. A scale of zero makes the
    // result infinite or not a number; that becomes 0, since converting it to an integer is
    // undefined.
    const double logical = ((static_cast<double>(value) / scale) - offset) / windowScale;
    return std::isfinite(logical) ? static_cast<int32_t>(std::trunc(logical)) : 0;
  };
  pointerX = convert(clientX, scaleX, offsetX, windowScaleX);
  pointerY = convert(clientY, scaleY, offsetY, windowScaleY);
}

void X11WindowManager::handlePointer(int32_t clientX, int32_t clientY) {
  toLogical(clientX, clientY);
  const auto buttons = static_cast<int32_t>(buttonState & kPointerStateMask);
  if (RoutingHost* host = routingHost()) host->cursorPositionChanged(pointerX, pointerY);
  // The enter must come before the first move. It is made up here from any pointer position, so a
  // motion seen without an EnterNotify still produces it.
  if (!pointerInside) {
    onMouseEnter(pointerX, pointerY, buttons);
    pointerInside = true;
  }
  // The dwell check works on the raw client position, not on the logical one that the events
  // carry.
  dwell_.move(clientX, clientY, currentMilliseconds());
  onMouseMove(pointerX, pointerY, buttons);
}

void X11WindowManager::handleChildInput(const platform::PageInput& input, int32_t clientX, int32_t clientY) {
  using Kind = platform::PageInput::Kind;
  switch (input.kind) {
    case Kind::move: handlePointer(clientX, clientY); return;
    case Kind::press:
    case Kind::release:
    case Kind::wheel: {
      // Input from a child page is rebuilt as a button event so that it takes the same path as the
      // window's own. A wheel turn becomes a press, because handleButton ignores the release of
      // wheel buttons.
      XEvent event{};
      event.xbutton.type = input.kind == Kind::release ? ButtonRelease : ButtonPress;
      event.xbutton.window = window;
      event.xbutton.x = clientX;
      event.xbutton.y = clientY;
      event.xbutton.button = input.button;
      event.xbutton.time = input.time;
      handleButton(event, input.kind != Kind::release);
      return;
    }
    case Kind::keyDown: {
      XEvent event{};
      event.xkey.type = KeyPress;
      // The keysym lookup finds its keyboard mapping through the event's display, so this field
      // cannot stay null.
      event.xkey.display = display_;
      event.xkey.window = window;
      event.xkey.keycode = input.keycode;
      event.xkey.state = input.keyState;
      event.xkey.time = input.time;
      keyDownOf(event, true);
      return;
    }
    case Kind::touchDown:
    case Kind::touchMove:
    case Kind::touchUp:
      if (renderer == nullptr) return;
      if (input.kind == Kind::touchDown) onTouchDown(clientX, clientY, 0, 0, input.touch);
      if (input.kind == Kind::touchMove) onTouchMove(clientX, clientY, 0, 0, input.touch);
      if (input.kind == Kind::touchUp) onTouchUp(clientX, clientY, 0, 0, input.touch);
      return;
  }
}

void X11WindowManager::handleLeave() {
  // A second leave without an enter between them does nothing, so enters and leaves stay paired.
  if (!pointerInside) return;
  pointerInside = false;
  dwell_.cancel();
  onMouseLeave();
}

void X11WindowManager::startMoveResize(int32_t direction, int32_t rootX, int32_t rootY) {
  // The button press gave this window an automatic pointer grab. It must be released first, or the
  // window manager could not take the pointer to carry out the move.
  XUngrabPointer(display_, CurrentTime);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atoms_->netWmMoveresize;
  event.xclient.format = 32;
  event.xclient.data.l[0] = rootX;
  event.xclient.data.l[1] = rootY;
  event.xclient.data.l[2] = direction;
  event.xclient.data.l[3] = Button1;
  event.xclient.data.l[4] = 1;
  XSendEvent(display_, RootWindow(display_, screen_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

void X11WindowManager::handleButton(XEvent& event, bool press) {
  const unsigned int button = event.xbutton.button;
  if (button >= 4 && button <= 7) {
    // X reports each wheel notch as a press and a release of buttons 4 to 7; only the press
    // counts, or one notch would scroll twice. Button 4 gives -120 and button 5 gives 120, with 6
    // and 7 the same for the horizontal wheel.
    if (!press) return;
    toLogical(event.xbutton.x, event.xbutton.y);
    const auto buttons = static_cast<int32_t>(buttonState & kPointerStateMask);
    const int32_t delta = (button == 4 || button == 6) ? -kWheelStep : kWheelStep;
    if (button <= 5) {
      onMouseWheel(pointerX, pointerY, buttons, delta);
    } else {
      onMouseHWheel(pointerX, pointerY, buttons, delta);
    }
    return;
  }
  const uint32_t bit = buttonBit(button);
  if (bit == 0) return;
  if (!press) {
    // The release reports where the pointer was last seen, not the event's point.
    buttonState &= ~bit;
    onMouseUp(pointerX, pointerY, static_cast<int32_t>(buttonState & kPointerStateMask));
    return;
  }
  toLogical(event.xbutton.x, event.xbutton.y);
  buttonState |= bit;
  const auto buttons = static_cast<int32_t>(buttonState & kPointerStateMask);
  // The server's time of each press, not when the pump got to it: two
  // presses read in one busy turn are still as far apart as they were.
  const bool doubled =
      doubleClicks_.press(button, event.xbutton.x, event.xbutton.y, static_cast<uint32_t>(event.xbutton.time));
  // Only a window without a border, under a running window manager, treats its own edges and
  // caption as handles. The hit test takes raw client coordinates, and the mouse events below
  // still follow when a move starts.
  if (bit == kButtonLeft && windowManagerRunning_ && (decorations & kDecorationBorder) == 0) {
    const int32_t direction = moveResizeDirection(hitTestBands(*this, event.xbutton.x, event.xbutton.y));
    if (direction >= 0) startMoveResize(direction, event.xbutton.x_root, event.xbutton.y_root);
  }
  onMouseDown(pointerX, pointerY, buttons);
  onMouseClick(pointerX, pointerY, buttons);
  // The second press of a double click reports down and click like any other, and the double click
  // after them.
  if (doubled) onMouseDoubleClick(pointerX, pointerY, buttons);
}

bool X11WindowManager::keyDownOf(XEvent& event, bool fromPage) {
  XKeyEvent& key = event.xkey;
  const KeySym level0 = XLookupKeysym(&key, 0);
  const KeySym level1 = XLookupKeysym(&key, 1);
  // A command key is delivered whole as one stroke. False tells handleKey to look up no text for
  // it, and the matching release is skipped there as well.
  if (const int32_t command = commandKeyForKeysym(level0); command != 0) {
    keyStroke(command);
    return false;
  }
  const int32_t code = keyCodeForKeysyms(level0, level1, (key.state & Mod2Mask) != 0);
  // A page's key-up stays with the page: a modifier pressed there would be
  // held in the window's state for good.
  if (fromPage && isModifierKeyCode(code)) return false;
  keyDown(code);
  return true;
}

void X11WindowManager::handleKey(XEvent& event, bool press, XIC context, const InputHost* host) {
  XKeyEvent& key = event.xkey;
  if (!press) {
    const KeySym level0 = XLookupKeysym(&key, 0);
    if (commandKeyForKeysym(level0) == 0) {
      keyUp(keyCodeForKeysyms(level0, XLookupKeysym(&key, 1), (key.state & Mod2Mask) != 0));
    }
    return;
  }
  if (!keyDownOf(event, false)) return;
  char text[256];
  KeySym keysym = 0;
  int length = 0;
  if (context != nullptr) {
    Status status = 0;
    // One byte is held back for the terminator. When the text does not fit, the call returns the
    // length it would need, which can exceed the buffer; the status test below turns that into 0
    // before the length is used as an index.
    length = Xutf8LookupString(context, &key, text, sizeof(text) - 1, &keysym, &status);
    if (status != XLookupChars && status != XLookupBoth) length = 0;
  } else {
    length = XLookupString(&key, text, sizeof(text) - 1, &keysym, nullptr);
  }
  if (length <= 0) return;
  text[length] = '\0';
  const auto modifiers = static_cast<int32_t>(buttonState & kKeyStateMask);
  // One key press can commit several characters through an input method, so each 16-bit unit gets
  // a call of its own. They go to the input host when there is one, else to the window, never to
  // both.
  for (char16_t unit : utf8CStringToWide(text)) {
    if (host != nullptr) {
      host->handler(host->owner, static_cast<int32_t>(unit), modifiers);
    } else {
      onKeyPress(static_cast<int32_t>(unit), modifiers);
    }
  }
}

}  // namespace quarix
