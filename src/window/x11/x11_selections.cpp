// The clipboard as X selections: the window owns CLIPBOARD and serves its
// text as UTF8_STRING (and STRING), and asks the owner for UTF8_STRING.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "support/clock.h"
#include "support/text_encoding.h"
#include "window/x11/x11_atoms.h"
#include "window/x11/x11_window_manager.h"

namespace quarix {
namespace {

constexpr uint32_t kClipboardWaitMs = 1000;

}  // namespace

int32_t X11WindowManager::setClipboardText(const std::u16string& text) {
  if (window == 0) return -1;
  clipboard_ = text;
  XSetSelectionOwner(display_, atoms_->clipboard, window, CurrentTime);
  ownsClipboard_ = XGetSelectionOwner(display_, atoms_->clipboard) == window;
  XFlush(display_);
  return ownsClipboard_ ? 0 : -1;
}

bool X11WindowManager::clipboardText(std::u16string& text) {
  if (window == 0) return false;
  if (ownsClipboard_) {
    text = clipboard_;
    return true;
  }
  if (XGetSelectionOwner(display_, atoms_->clipboard) == None) return false;
  XDeleteProperty(display_, window, atoms_->selectionProperty);
  XConvertSelection(display_, atoms_->clipboard, atoms_->utf8String, atoms_->selectionProperty, window, CurrentTime);
  XFlush(display_);
  const uint32_t start = currentMilliseconds();
  XEvent event;
  while (!XCheckTypedWindowEvent(display_, window, SelectionNotify, &event)) {
    if (currentMilliseconds() - start > kClipboardWaitMs) return false;
    sleepMilliseconds(5);
  }
  if (event.xselection.property == None) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(display_, window, atoms_->selectionProperty, 0, 1 << 24, True, AnyPropertyType,
                                       &type, &format, &count, &after, &data) == Success &&
                    data != nullptr && format == 8;
  if (read) text = type == atoms_->utf8String ? utf8BytesToWide(data, count) : ansiToWide(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  return read;
}

void X11WindowManager::handleSelectionRequest(XEvent& event) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  const Atom property = request.property != None ? request.property : request.target;
  if (request.selection == atoms_->clipboard && ownsClipboard_) {
    if (request.target == atoms_->targets) {
      const Atom offered[] = {atoms_->targets, atoms_->utf8String, XA_STRING};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 3);
      reply.xselection.property = property;
    } else if (request.target == atoms_->utf8String || request.target == XA_STRING) {
      const std::string bytes = wideStringToUtf8(clipboard_);
      XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
      reply.xselection.property = property;
    }
  }
  XSendEvent(display_, request.requestor, False, 0, &reply);
}

}  // namespace quarix
