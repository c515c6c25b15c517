/*
 * Runs the source side of an XDND text drag as a state machine that goes from Idle to Dragging
 * and, if a target accepts, to Dropping. start takes the grabs and the selection, handleEvent
 * passes events on to motion, status, release and serve, and finish is the one way back to Idle.
 * Position messages are paced by the target's replies, and the text is handed over only when the
 * target requests the selection. poll must be called regularly, because it ends a drop whose
 * target never answers.
 */
#include "window/x11/x11_drag_source.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "support/clock.h"
#include "support/log.h"
#include "support/text_encoding.h"
#include "window/window_manager.h"
#include "window/x11/x11_atoms.h"
#include "window/x11/xdnd_messages.h"

namespace quarix {
namespace {

constexpr unsigned int kButtonMasks = Button1Mask | Button2Mask | Button3Mask;
constexpr uint32_t kFinishWaitMs = 5000;
// Windows deeper than this under the pointer are not searched for a target.
constexpr int kMaxDepth = 32;

// An unknown button gives 0, so releasing it clears nothing from heldButtons_. start relies on
// this when it calls release with button 0.
unsigned int maskOfButton(unsigned int button) {
  switch (button) {
    case Button1: return Button1Mask;
    case Button2: return Button2Mask;
    case Button3: return Button3Mask;
    default: return 0;
  }
}

}  // namespace

bool X11DragSource::start(const std::u16string& text) {
  if (state_ != State::Idle || window_.window == 0) return false;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, px = 0, py = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display_, window_.window, &root, &child, &rootX, &rootY, &px, &py, &mask)) return false;
  // While the grab lasts these events come to this window even when the pointer is over another
  // client's.
  const long events = ButtonReleaseMask | PointerMotionMask;
  if (XGrabPointer(display_, window_.window, False, events, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) !=
      GrabSuccess) {
    logPrintf(kLogInfo, "%s", "drag_text: the pointer could not be grabbed; no drag.");
    return false;
  }
  // Brings Escape here while another window has the focus.
  XGrabKeyboard(display_, window_.window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  // Owned before the first message goes out, since a target may ask for the text as soon as the
  // drag enters it.
  XSetSelectionOwner(display_, atoms_.xdndSelection, window_.window, CurrentTime);
  text_ = wideStringToUtf8(text);
  heldButtons_ = mask & kButtonMasks;
  target_ = 0;
  accepted_ = awaitingStatus_ = positionPending_ = false;
  outcome_ = Outcome::Nothing;
  state_ = State::Dragging;
  // Announces the drag at once to a target already under the pointer, which may not move for a
  // while.
  motion(rootX, rootY, CurrentTime);
  // Nothing held from the start: the drag drops where it began.
  if (heldButtons_ == 0) release(0, CurrentTime);
  XFlush(display_);
  return true;
}

bool X11DragSource::handleEvent(XEvent& event) {
  if (state_ == State::Idle) return false;
  switch (event.type) {
    case MotionNotify:
      if (state_ == State::Dragging) motion(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
      return true;
    // Presses and key events are consumed during a drag so that the caller does not treat them as
    // ordinary input.
    case ButtonPress: return true;
    case ButtonRelease:
      if (state_ == State::Dragging) release(event.xbutton.button, event.xbutton.time);
      return true;
    case KeyPress:
      if (XLookupKeysym(&event.xkey, 0) == XK_Escape && state_ == State::Dragging) {
        // The leave message must go before finish, which clears target_.
        if (target_ != 0) send(target_, atoms_.xdndLeave, 0, 0, 0, 0);
        finish(Outcome::Cancelled);
      }
      return true;
    case KeyRelease: return true;
    case ClientMessage:
      if (event.xclient.message_type == atoms_.xdndStatus) {
        status(event.xclient);
        return true;
      }
      // Only the window that was sent the drop can end it; a finish message from another window is
      // left to the caller.
      if (event.xclient.message_type == atoms_.xdndFinished && state_ == State::Dropping &&
          static_cast<Window>(event.xclient.data.l[0]) == target_) {
        finish(Outcome::Dropped);
        return true;
      }
      return false;
    case SelectionRequest:
      // Requests for other selections, such as the clipboard, are left to the caller.
      if (event.xselectionrequest.selection != atoms_.xdndSelection) return false;
      serve(event.xselectionrequest);
      return true;
    default: return false;
  }
}

void X11DragSource::poll(uint32_t nowMs) {
  // Unsigned subtraction survives a wrap of the counter: a start at 0xFFFFFF00 and a now of 0x100
  // give 512 ms. nowMs must come from the same clock as currentMilliseconds.
  if (state_ == State::Dropping && nowMs - dropStartedMs_ > kFinishWaitMs) {
    logPrintf(kLogInfo, "%s", "drag_text: the drop target never finished; the drag ends.");
    finish(Outcome::Dropped);
  }
}

// The first window from the top-level down that takes drops, and its version.
Window X11DragSource::targetAt(int rootX, int rootY, long& version) const {
  Window current = DefaultRootWindow(display_);
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Window child = 0;
    int x = 0, y = 0;
    // Besides converting the point, this returns the child of current that contains it, so each
    // pass goes one level deeper, starting from the root window.
    if (!XTranslateCoordinates(display_, DefaultRootWindow(display_), current, rootX, rootY, &x, &y, &child)) return 0;
    if (child == None) return 0;
    current = child;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool aware = XGetWindowProperty(display_, current, atoms_.xdndAware, 0, 1, False, XA_ATOM, &type, &format,
                                          &count, &after, &data) == Success &&
                       data != nullptr && type == XA_ATOM && format == 32 && count == 1;
    // Xlib hands out 32-bit property items as an array of long, even where long has 64 bits.
    if (aware) version = *reinterpret_cast<long*>(data);
    if (data != nullptr) XFree(data);
    // The search stops at the first window that declares itself aware; if its version is too old
    // there is no target, and windows below it are not tried.
    if (aware) return version >= kXdndOldestVersion ? current : 0;
  }
  return 0;
}

void X11DragSource::motion(int rootX, int rootY, unsigned long time) {
  rootX_ = rootX;
  rootY_ = rootY;
  lastTime_ = time;
  long version = 0;
  const Window target = targetAt(rootX, rootY, version);
  // The old target is told to leave before the new one is entered, and the reply flags are reset
  // so that the old target's answer does not count for the new one.
  if (target != target_) {
    if (target_ != 0) send(target_, atoms_.xdndLeave, 0, 0, 0, 0);
    target_ = target;
    accepted_ = awaitingStatus_ = positionPending_ = false;
    if (target_ != 0) {
      // Both sides speak the lower of the two versions. It goes in the top byte, so version 4 is
      // sent as 0x04000000; the clear lowest bit says that the message itself lists all the types.
      const long used = version < kXdndVersion ? version : kXdndVersion;
      send(target_, atoms_.xdndEnter, used << 24, static_cast<long>(atoms_.utf8String),
           static_cast<long>(atoms_.textPlainUtf8), 0);
    }
  }
  if (target_ == 0) return;
  // At most one position is unanswered at a time. Further movement only sets the pending flag, and
  // status then sends the latest point, skipping those between.
  if (awaitingStatus_) {
    positionPending_ = true;
    return;
  }
  sendPosition(time);
}

void X11DragSource::sendPosition(unsigned long time) {
  awaitingStatus_ = true;
  positionPending_ = false;
  // Packs both coordinates into one value: 300, 200 becomes 0x012C00C8. The masks keep a negative
  // coordinate from spilling into the other half.
  send(target_, atoms_.xdndPosition, 0, (static_cast<long>(rootX_ & 0xFFFF) << 16) | (rootY_ & 0xFFFF),
       static_cast<long>(time), static_cast<long>(atoms_.xdndActionMove));
}

void X11DragSource::status(const XClientMessageEvent& message) {
  // Drops late replies from a target the pointer has already left.
  if (message.format != 32 || target_ == 0 || static_cast<Window>(message.data.l[0]) != target_) return;
  accepted_ = (message.data.l[1] & 1) != 0;
  awaitingStatus_ = false;
  // A position held back is sent only while dragging; after the drop message it would be out of
  // order.
  if (positionPending_ && state_ == State::Dragging) sendPosition(lastTime_);
}

void X11DragSource::release(unsigned int button, unsigned long time) {
  // Bits are only ever removed, so a button pressed during the drag does not count. With two
  // buttons held at the start, the drop waits for the second release.
  heldButtons_ &= ~maskOfButton(button);
  if (heldButtons_ != 0) return;
  // Without a target whose last reply accepted the drag, no drop is sent and the outcome is
  // Refused.
  if (target_ == 0 || !accepted_) {
    if (target_ != 0) send(target_, atoms_.xdndLeave, 0, 0, 0, 0);
    finish(Outcome::Refused);
    return;
  }
  state_ = State::Dropping;
  dropStartedMs_ = currentMilliseconds();
  send(target_, atoms_.xdndDrop, 0, static_cast<long>(time), 0, 0);
}

void X11DragSource::serve(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // None tells the requestor it was refused. It is replaced only once data has been written, and
  // the reply goes out either way because the requestor waits for it.
  reply.xselection.property = None;
  // Older clients may leave the property empty; the convention is then to use the target atom as
  // its name.
  const Atom property = request.property != None ? request.property : request.target;
  if (request.target == atoms_.utf8String || request.target == atoms_.textPlainUtf8) {
    XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
    reply.xselection.property = property;
  } else if (request.target == atoms_.targets) {
    // Atom is as wide as long, the item type XChangeProperty expects for format 32.
    const Atom offered[] = {atoms_.targets, atoms_.utf8String, atoms_.textPlainUtf8};
    XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 3);
    reply.xselection.property = property;
  }
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  XFlush(display_);
}

void X11DragSource::send(Window to, Atom type, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  // The first item names the source window, which the target needs for its replies.
  event.xclient.data.l[0] = static_cast<long>(window_.window);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display_, to, False, NoEventMask, &event);
  XFlush(display_);
}

void X11DragSource::finish(Outcome outcome) {
  // State and outcome are settled and the grabs released before onDragComplete runs, so a new drag
  // could be started from there.
  state_ = State::Idle;
  outcome_ = outcome;
  target_ = 0;
  XUngrabPointer(display_, CurrentTime);
  XUngrabKeyboard(display_, CurrentTime);
  XFlush(display_);
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, px = 0, py = 0;
  unsigned int mask = 0;
  // Asks for the pointer again to get its place relative to this window, as the drag tracked only
  // root coordinates.
  XQueryPointer(display_, window_.window, &root, &child, &rootX, &rootY, &px, &py, &mask);
  window_.onDragComplete(px, py, 0);
}

}  // namespace quarix
