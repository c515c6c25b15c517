// Input hosts: for each text field that asks, an InputOnly 1 x 1 child of
// the window (nothing of it is seen) with an input context of its own.
// While a field has its layer's focus its host holds the keyboard focus,
// so input methods compose there and what they give goes to that field's
// layer; the keys themselves route as the window's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/log.h"
#include "window/x11/x11_errors.h"
#include "window/x11/x11_window_manager.h"

namespace quarix {

X11WindowManager::InputHost* X11WindowManager::inputHostOf(unsigned long xWindow) {
  for (auto& [id, host] : inputHosts_) {
    if (host.window == xWindow) return &host;
  }
  return nullptr;
}

int32_t X11WindowManager::createInputHost(InputCharacterHandler handler, uintptr_t owner) {
  if (display_ == nullptr || window == 0 || handler == nullptr) return 0;
  XSetWindowAttributes attributes{};
  attributes.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
  const Window made = XCreateWindow(display_, window, 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                                    &attributes);
  if (made == 0) return 0;
  InputHost host;
  host.window = made;
  host.handler = handler;
  host.owner = owner;
  if (inputMethod_ != nullptr) {
    host.context = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, made,
                             XNFocusWindow, made, nullptr);
  }
  const int32_t id = nextInputHost_++;
  inputHosts_.emplace(id, host);
  return id;
}

void X11WindowManager::moveInputHost(int32_t id, int32_t x, int32_t y) {
  auto found = inputHosts_.find(id);
  if (found == inputHosts_.end()) return;
  XMoveWindow(display_, found->second.window, x, y);
}

void X11WindowManager::focusInputHost(int32_t id) {
  if (inputHosts_.count(id) == 0) return;
  focusedInputHost_ = id;
  inputHostFocusPending_ = true;
  focusWantedInputHost();
}

// Only a window that has the keyboard focus (or, with no window manager,
// the pointer) hands it on to its child: no other program's is taken.
void X11WindowManager::focusWantedInputHost() {
  if (!inputHostFocusPending_ || !mapped_) return;
  auto found = inputHosts_.find(focusedInputHost_);
  if (found == inputHosts_.end()) {
    inputHostFocusPending_ = false;
    return;
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  const bool ours = focus == window || inputHostOf(focus) != nullptr || (focus == PointerRoot && pointerInside);
  if (!ours) return;
  InputHost& host = found->second;
  X11ErrorTrap trap(display_);
  if (!host.mapped) {
    XMapRaised(display_, host.window);
    host.mapped = true;
  }
  XSetInputFocus(display_, host.window, RevertToParent, CurrentTime);
  if (const std::optional<X11Error> error = trap.sync()) {
    logPrintf(kLogWarning, "XSetInputFocus failed: X error %d (%s).", error->code, error->text.c_str());
  }
  inputHostFocusPending_ = false;
}

void X11WindowManager::blurInputHost(int32_t id) {
  if (id == 0 || focusedInputHost_ != id) return;
  focusedInputHost_ = 0;
  inputHostFocusPending_ = false;
  auto found = inputHosts_.find(id);
  if (found == inputHosts_.end()) return;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  if (focus != found->second.window) return;
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  // Focus moving between the window and its children is no focus change
  // of the window's own: its input context is told here.
  if (inputContext_ != nullptr) XSetICFocus(inputContext_);
}

void X11WindowManager::destroyInputHost(int32_t id) {
  auto found = inputHosts_.find(id);
  if (found == inputHosts_.end()) return;
  blurInputHost(id);
  if (found->second.context != nullptr) XDestroyIC(found->second.context);
  XDestroyWindow(display_, found->second.window);
  inputHosts_.erase(found);
}

void X11WindowManager::destroyInputHosts() {
  // The windows go with their parent; their input contexts go first, while
  // the input method is still open.
  for (auto& [id, host] : inputHosts_) {
    if (host.context != nullptr) XDestroyIC(host.context);
  }
  inputHosts_.clear();
  focusedInputHost_ = 0;
  inputHostFocusPending_ = false;
}

bool X11WindowManager::handleInputHostEvent(XEvent& event) {
  InputHost* host = inputHostOf(event.xany.window);
  if (host == nullptr) return false;
  switch (event.type) {
    case KeyPress: handleKey(event, true, host->context, host); break;
    case KeyRelease: handleKey(event, false, host->context, host); break;
    case FocusIn:
      if (inputContext_ != nullptr) XUnsetICFocus(inputContext_);
      if (host->context != nullptr) XSetICFocus(host->context);
      break;
    case FocusOut:
      if (host->context != nullptr) XUnsetICFocus(host->context);
      break;
    default: break;
  }
  return true;
}

}  // namespace quarix
