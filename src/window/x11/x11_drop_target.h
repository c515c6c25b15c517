#pragma once
// The window as a drop target of the drag-and-drop protocol (version 5):
// the offered types become format names, the data of the best of them the
// drop text (asked of the source at the first position), and the scripts'
// choice of a format decides whether the window accepts. Messages of
// other programs that do not fit the protocol are dropped with a log line.

#include <cstdint>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "window/drop_data.h"

namespace quarix {

class WindowManager;
struct X11Atoms;

class X11DropTarget {
public:
  X11DropTarget(WindowManager& window, Display* display, const X11Atoms& atoms)
      : window_(window), display_(display), atoms_(atoms) {}

  // Marks the window as a target (XdndAware); again for each new window.
  void advertise(Window window);
  // A client message of the protocol; false for any other message.
  bool handleClientMessage(const XClientMessageEvent& message);
  // The answer to the request for the drag's data; false for any other.
  bool handleSelectionNotify(const XSelectionEvent& event);

private:
  bool fetchChosenData();
  void enter(const XClientMessageEvent& message);
  void position(const XClientMessageEvent& message);
  void leave(const XClientMessageEvent& message);
  void drop(const XClientMessageEvent& message);
  void requestData(unsigned long time);
  void answerPosition();
  void finishDrop();
  void reset();
  void send(Atom type, const long (&data)[5]);
  int32_t buttons() const;

  WindowManager& window_;
  Display* display_;
  const X11Atoms& atoms_;

  Window source_ = 0;
  std::vector<Atom> types_;
  std::vector<DropType> kinds_;
  int textSource_ = -1;
  bool requested_ = false, dataReady_ = false;
  std::u16string text_;
  bool positionPending_ = false, dropPending_ = false;
  // The drop's time, and whether the chosen format's own data was asked
  // for after the drop (see fetchChosenData).
  unsigned long dropTime_ = 0;
  bool refetched_ = false;
  int32_t x_ = 0, y_ = 0;
  Atom action_ = 0;
  std::u16string format_;
  // The scripts' caption for the chosen format ("drop_text"), asked at the
  // enter as a drag image would show it; the protocol carries no caption
  // from target to source, so nothing here draws it.
  std::u16string caption_;
  bool entered_ = false;
};

}  // namespace quarix
