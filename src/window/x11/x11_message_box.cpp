// A modal message box over the window: the caption as its title, the text,
// and the buttons of its set; Return answers with the highlighted button,
// Escape cancels where the set can, a click answers with that button.
// The script waits for the answer, as it would for the system's box.
#include <algorithm>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "support/text_encoding.h"
#include "window/x11/x11_atoms.h"
#include "window/x11/x11_window_manager.h"

namespace quarix {
namespace {

struct Button {
  const char* label;
  int32_t answer;
};

// The button sets of the type's low four bits, in their order on screen.
const std::vector<Button> kButtonSets[] = {
    {{"OK", 1}},
    {{"OK", 1}, {"Cancel", 2}},
    {{"Abort", 3}, {"Retry", 4}, {"Ignore", 5}},
    {{"Yes", 6}, {"No", 7}, {"Cancel", 2}},
    {{"Yes", 6}, {"No", 7}},
    {{"Retry", 4}, {"Cancel", 2}},
    {{"Cancel", 2}, {"Try Again", 10}, {"Continue", 11}},
};

constexpr int kWidth = 360;
constexpr int kLineHeight = 16;
constexpr int kButtonWidth = 80, kButtonHeight = 24, kButtonGap = 10, kMargin = 16;

// The fixed font speaks Latin-1: other characters show as '?'.
std::string latin1(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) bytes += unit < 256 ? static_cast<char>(unit) : '?';
  return bytes;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  return lines;
}

int32_t cancelAnswer(const std::vector<Button>& buttons) {
  for (const Button& button : buttons) {
    if (button.answer == 2) return 2;
  }
  return buttons.size() == 1 ? buttons.front().answer : -1;
}

// Only the dialog's events are taken while it is open; the window's own
// wait in the queue for the next turn.
Bool isForDialog(Display*, XEvent* event, XPointer dialog) {
  return event->xany.window == *reinterpret_cast<Window*>(dialog) ? True : False;
}

}  // namespace

int32_t X11WindowManager::messageBox(const std::u16string& caption, const std::u16string& text, int32_t type) {
  if (window == 0) return -1;
  const int32_t set = type & 0xF;
  const std::vector<Button>& buttons = kButtonSets[set > 6 ? 0 : set];
  int selected = std::min<int>((type >> 8) & 0xF, static_cast<int>(buttons.size()) - 1);
  const std::vector<std::string> lines = linesOf(latin1(text));
  const int height = kMargin * 3 + static_cast<int>(lines.size()) * kLineHeight + kButtonHeight;
  const Window root = RootWindow(display_, screen_);
  const unsigned long black = BlackPixel(display_, screen_), white = WhitePixel(display_, screen_);
  const Window dialog = XCreateSimpleWindow(display_, root, x + (width - kWidth) / 2, y + (this->height - height) / 2,
                                            kWidth, static_cast<unsigned>(height), 1, black, white);
  XSelectInput(display_, dialog, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
  XSetTransientForHint(display_, dialog, window);
  const std::string title = wideStringToUtf8(caption);
  Xutf8SetWMProperties(display_, dialog, title.c_str(), title.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
  XChangeProperty(display_, dialog, atoms_->netWmName, atoms_->utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  Atom protocols[] = {atoms_->wmDeleteWindow};
  XSetWMProtocols(display_, dialog, protocols, 1);
  // The box takes the keyboard while it is open and gives it back after:
  // reverting to its parent would leave the focus on the root window.
  Window previousFocus = None;
  int previousRevert = RevertToParent;
  XGetInputFocus(display_, &previousFocus, &previousRevert);
  XFontStruct* font = XLoadQueryFont(display_, "fixed");
  GC gc = XCreateGC(display_, dialog, 0, nullptr);
  if (font != nullptr) XSetFont(display_, gc, font->fid);
  XMapRaised(display_, dialog);

  const int buttonsLeft = kWidth - kMargin - static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) + kButtonGap;
  const int buttonsTop = height - kMargin - kButtonHeight;
  auto buttonAt = [&](int px, int py) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      const int left = buttonsLeft + static_cast<int>(i) * (kButtonWidth + kButtonGap);
      if (px >= left && px < left + kButtonWidth && py >= buttonsTop && py < buttonsTop + kButtonHeight) {
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  auto draw = [&] {
    XSetForeground(display_, gc, white);
    XFillRectangle(display_, dialog, gc, 0, 0, kWidth, static_cast<unsigned>(height));
    XSetForeground(display_, gc, black);
    for (size_t i = 0; i < lines.size(); ++i) {
      XDrawString(display_, dialog, gc, kMargin, kMargin + 12 + static_cast<int>(i) * kLineHeight, lines[i].c_str(),
                  static_cast<int>(lines[i].size()));
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
      const int left = buttonsLeft + static_cast<int>(i) * (kButtonWidth + kButtonGap);
      XDrawRectangle(display_, dialog, gc, left, buttonsTop, kButtonWidth, kButtonHeight);
      if (static_cast<int>(i) == selected) XDrawRectangle(display_, dialog, gc, left + 2, buttonsTop + 2, kButtonWidth - 4, kButtonHeight - 4);
      const int labelLength = static_cast<int>(std::string(buttons[i].label).size());
      XDrawString(display_, dialog, gc, left + (kButtonWidth - labelLength * 6) / 2, buttonsTop + 16, buttons[i].label,
                  labelLength);
    }
  };

  int32_t answer = -1;
  while (answer < 0) {
    XEvent event;
    XIfEvent(display_, &event, isForDialog, reinterpret_cast<XPointer>(const_cast<Window*>(&dialog)));
    if (event.type == Expose && event.xexpose.count == 0) draw();
    if (event.type == MapNotify) XSetInputFocus(display_, dialog, RevertToParent, CurrentTime);
    if (event.type == ButtonPress) {
      const int hit = buttonAt(event.xbutton.x, event.xbutton.y);
      if (hit >= 0) answer = buttons[static_cast<size_t>(hit)].answer;
    }
    if (event.type == KeyPress) {
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      if (key == XK_Return || key == XK_KP_Enter || key == XK_space) answer = buttons[static_cast<size_t>(selected)].answer;
      if (key == XK_Escape) answer = cancelAnswer(buttons);
      if (key == XK_Tab || key == XK_Right) selected = (selected + 1) % static_cast<int>(buttons.size());
      if (key == XK_Left) selected = (selected + static_cast<int>(buttons.size()) - 1) % static_cast<int>(buttons.size());
      if (key == XK_Tab || key == XK_Right || key == XK_Left) draw();
    }
    if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == atoms_->wmDeleteWindow) {
      answer = cancelAnswer(buttons);
    }
  }
  XFreeGC(display_, gc);
  if (font != nullptr) XFreeFont(display_, font);
  XDestroyWindow(display_, dialog);
  if (previousFocus != None) XSetInputFocus(display_, previousFocus, previousRevert, CurrentTime);
  XFlush(display_);
  return answer;
}

}  // namespace quarix
