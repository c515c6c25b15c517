/*
 * Answers a drag source's messages step by step. An enter fills two parallel lists, the offered
 * types and their kinds, and picks the entry whose data will be read; the first position asks for
 * that data, which arrives later as a selection event. Until then a position or a drop only sets a
 * pending flag, and handleSelectionNotify works the flags off. A drop can need a second transfer,
 * when the chosen format is not the one already read. All this state belongs to one drag, tied to
 * its source window, and is cleared by the next enter, a leave or the finished reply.
 */
#include "window/x11/x11_drop_target.h"

#include <X11/Xatom.h>

#include <span>

#include "support/log.h"
#include "support/text_encoding.h"
#include "window/window_manager.h"
#include "window/x11/x11_atoms.h"
#include "window/x11/xdnd_messages.h"

namespace quarix {
namespace {

// More types than any source offers; a longer list is cut.
constexpr long kMaxTypes = 256;
// The largest drop read in one piece; larger (incremental) transfers are refused.
constexpr long kMaxDropBytes = 16L << 20;

// None, or an atom the server does not know, gives an empty name, so the caller still gets an
// entry for it. Xlib owns the returned buffer's allocation, hence the copy before XFree.
std::string atomName(Display* display, Atom atom) {
  char* name = atom != None ? XGetAtomName(display, atom) : nullptr;
  std::string text = name != nullptr ? name : "";
  if (name != nullptr) XFree(name);
  return text;
}

}  // namespace

void X11DropTarget::advertise(Window window) {
  // Xlib takes 32-bit property data as an array of long, even where a long has 64 bits, so this
  // must not become an int.
  const long version = kXdndVersion;
  XChangeProperty(display_, window, atoms_.xdndAware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

bool X11DropTarget::handleClientMessage(const XClientMessageEvent& message) {
  const Atom type = message.message_type;
  if (type == atoms_.xdndEnter) {
    enter(message);
  } else if (type == atoms_.xdndPosition) {
    position(message);
  } else if (type == atoms_.xdndLeave) {
    leave(message);
  } else if (type == atoms_.xdndDrop) {
    drop(message);
  } else {
    return false;
  }
  return true;
}

void X11DropTarget::enter(const XClientMessageEvent& message) {
  XdndMessage enter;
  if (!readXdndMessage(XdndKind::Enter, message.format, std::span<const long, 5>(message.data.l), enter)) {
    logPrintf(kLogInfo, "%s", "XdndEnter dropped: not a message of a known version.");
    return;
  }
  // Clearing waits until the message has been read: a malformed enter leaves the drag in progress
  // as it was, a valid one replaces it.
  reset();
  source_ = enter.source;
  std::vector<unsigned long> types = enter.types;
  if (enter.typeListFollows) {
    Atom kind = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 256 atoms are read. If this fails, `types` still
    // holds the ones carried in the message itself.
    if (XGetWindowProperty(display_, source_, atoms_.xdndTypeList, 0, kMaxTypes, False, XA_ATOM, &kind, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && kind == XA_ATOM && format == 32) {
      types = xdndTypeList(std::span<const unsigned long>(reinterpret_cast<unsigned long*>(data), count),
                           static_cast<size_t>(kMaxTypes));
    } else {
      logPrintf(kLogInfo, "%s", "XdndEnter: the source's type list could not be read; its first types are used.");
    }
    if (data != nullptr) XFree(data);
  }
  for (unsigned long type : types) {
    // The two lists must grow together, since textSource_ is an index into both.
    types_.push_back(type);
    kinds_.push_back(dropTypeOfName(atomName(display_, type)));
  }
  textSource_ = dropTextSource(kinds_);
}

void X11DropTarget::position(const XClientMessageEvent& message) {
  XdndMessage position;
  if (!readXdndMessage(XdndKind::Position, message.format, std::span<const long, 5>(message.data.l), position) ||
      position.source != source_) {
    logPrintf(kLogInfo, "%s", "XdndPosition dropped: not from the drag in progress.");
    return;
  }
  Window child = 0;
  int clientX = 0, clientY = 0;
  XTranslateCoordinates(display_, DefaultRootWindow(display_), window_.window, position.rootX, position.rootY,
                        &clientX, &clientY, &child);
  x_ = clientX;
  y_ = clientY;
  action_ = position.action != 0 ? position.action : atoms_.xdndActionCopy;
  positionPending_ = true;
  requestData(position.time);
  // While the data is on its way no status goes out. Further positions just overwrite x_ and y_,
  // so the one answer sent later is for the latest point.
  if (dataReady_) answerPosition();
}

void X11DropTarget::leave(const XClientMessageEvent& message) {
  XdndMessage leave;
  if (!readXdndMessage(XdndKind::Leave, message.format, std::span<const long, 5>(message.data.l), leave) ||
      leave.source != source_) {
    logPrintf(kLogInfo, "%s", "XdndLeave dropped: not from the drag in progress.");
    return;
  }
  // Only a window that was told of the enter hears of the leave; a drag refused at each position
  // ends unannounced.
  if (entered_) window_.onDragLeave();
  reset();
}

void X11DropTarget::drop(const XClientMessageEvent& message) {
  XdndMessage drop;
  if (!readXdndMessage(XdndKind::Drop, message.format, std::span<const long, 5>(message.data.l), drop) ||
      drop.source != source_) {
    logPrintf(kLogInfo, "%s", "XdndDrop dropped: not from the drag in progress.");
    return;
  }
  dropPending_ = true;
  dropTime_ = drop.time;
  requestData(drop.time);
  if (dataReady_) finishDrop();
}

// The data is asked for once per drag, at the first position, with its time.
void X11DropTarget::requestData(unsigned long time) {
  if (requested_) return;
  requested_ = true;
  // No offered type can be read as text, so there is nothing to wait for: the data counts as ready
  // with empty text and the caller answers at once.
  if (textSource_ < 0) {
    dataReady_ = true;
    return;
  }
  XConvertSelection(display_, atoms_.xdndSelection, types_[static_cast<size_t>(textSource_)], atoms_.dropProperty,
                    window_.window, time);
}

bool X11DropTarget::handleSelectionNotify(const XSelectionEvent& event) {
  if (event.selection != atoms_.xdndSelection) return false;
  // An answer nobody waits for is taken but changes nothing. Past this line textSource_ is not
  // negative, because requestData leaves the data outstanding only after asking for a real type.
  if (source_ == 0 || !requested_ || dataReady_) return true;
  dataReady_ = true;
  // None means the source could not convert the data; the drag goes on with empty text, and the
  // source still gets its reply.
  if (event.property != None) {
    Atom kind = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most 4194304 units of four bytes, which is 16 MiB; a nonzero `after` means more was
    // left. An incremental transfer announces itself with 32-bit data and so fails the format test
    // below.
    const bool read = XGetWindowProperty(display_, window_.window, event.property, 0, kMaxDropBytes / 4, True,
                                         AnyPropertyType, &kind, &format, &count, &after, &data) == Success;
    if (!read || data == nullptr || format != 8 || after != 0) {
      logPrintf(kLogInfo, "%s", "Drop data refused: not one piece of 8-bit data.");
    } else if (!dropTextOf(kinds_[static_cast<size_t>(textSource_)], std::span<const uint8_t>(data, count), text_)) {
      logPrintf(kLogInfo, "%s", "Drop data refused: a malformed URI list.");
    }
    if (data != nullptr) XFree(data);
  }
  // A waiting drop goes first: finishDrop makes the choice of format itself, so a position still
  // pending needs no answer of its own.
  if (dropPending_) {
    finishDrop();
  } else if (positionPending_) {
    answerPosition();
  }
  return true;
}

void X11DropTarget::answerPosition() {
  positionPending_ = false;
  format_ = window_.chooseDropFormat(x_, y_, dropFormatNames(kinds_), text_);
  if (!format_.empty()) {
    if (!entered_) {
      entered_ = true;
      caption_ = window_.dropText(x_, y_, format_);
      window_.onDragEnter(x_, y_, buttons());
    } else {
      window_.onDragMove(x_, y_, buttons());
    }
  }
  const std::array<long, 5> status = xdndStatus(window_.window, !format_.empty(), action_);
  send(atoms_.xdndStatus, {status[0], status[1], status[2], status[3], status[4]});
}

void X11DropTarget::finishDrop() {
  // After a second transfer the earlier choice stands. Choosing again with the new text could name
  // a format that the fetched data does not belong to.
  if (!refetched_) format_ = window_.chooseDropFormat(x_, y_, dropFormatNames(kinds_), text_);
  const bool accepted = !format_.empty();
  if (accepted && !refetched_ && fetchChosenData()) return;  // the drop ends when that data arrives
  if (accepted) window_.onDrop(x_, y_, wideStringToUtf8(format_), wideStringToUtf8(text_));
  const std::array<long, 5> finished = xdndFinished(window_.window, accepted, atoms_.xdndActionCopy);
  // This must come before reset, which clears the source_ that send addresses.
  send(atoms_.xdndFinished, {finished[0], finished[1], finished[2], finished[3], finished[4]});
  reset();
}

// The text read while dragging is the preferred kind's (Unicode text before
// text before files); a drop in another chosen format must hand over that
// format's own data (the paths of "Files", not the text beside them), so it
// is asked for once more.
bool X11DropTarget::fetchChosenData() {
  if (textSource_ < 0) return false;
  for (size_t i = 0; i < kinds_.size(); ++i) {
    if (dropFormatName(kinds_[i]) != format_) continue;
    // Say the kinds are Unicode text at 0 and files at 1, with textSource_ 0. Choosing the text
    // format stops here, as its data is already in text_; choosing files goes on with i = 1 and
    // requests types_[1].
    if (kinds_[i] == kinds_[static_cast<size_t>(textSource_)]) return false;
    refetched_ = true;
    textSource_ = static_cast<int>(i);
    dataReady_ = false;
    text_.clear();
    XConvertSelection(display_, atoms_.xdndSelection, types_[i], atoms_.dropProperty, window_.window, dropTime_);
    XFlush(display_);
    return true;
  }
  return false;
}

void X11DropTarget::send(Atom type, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = source_;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  // With an empty event mask the server delivers the event to the client that created the source
  // window.
  XSendEvent(display_, source_, False, NoEventMask, &event);
  XFlush(display_);
}

// Exactly one button or shift held names it; anything else is 0.
int32_t X11DropTarget::buttons() const {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, px = 0, py = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, window_.window, &root, &child, &rootX, &rootY, &px, &py, &mask);
  // Control and Alt are kept in the mask although no case names them, so that Button1 with Control
  // held falls to the default and gives 0, not the left button.
  switch (mask & (Button1Mask | Button2Mask | Button3Mask | ShiftMask | ControlMask | Mod1Mask)) {
    case Button1Mask: return static_cast<int32_t>(kButtonLeft);
    case Button2Mask: return static_cast<int32_t>(kButtonMiddle);
    case Button3Mask: return static_cast<int32_t>(kButtonRight);
    case ShiftMask: return static_cast<int32_t>(kModifierShift);
    default: return 0;
  }
}

void X11DropTarget::reset() {
  source_ = 0;
  types_.clear();
  kinds_.clear();
  textSource_ = -1;
  requested_ = dataReady_ = false;
  text_.clear();
  positionPending_ = dropPending_ = false;
  dropTime_ = 0;
  refetched_ = false;
  format_.clear();
  caption_.clear();
  entered_ = false;
}

}  // namespace quarix
