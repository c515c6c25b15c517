#pragma once
// The window as a drag source of the drag-and-drop protocol (version 5):
// a script's text is offered as UTF-8 to the window under the pointer.
// The drag runs in the window's pump, with the pointer and keyboard
// grabbed: it goes on while a button held at its start is held, drops when
// none is, and ends early on Escape. Its end is told to the window through
// onDragComplete at the pointer's client position.

#include <cstdint>
#include <string>

#include <X11/Xlib.h>

namespace quarix {

class WindowManager;
struct X11Atoms;

class X11DragSource {
public:
  X11DragSource(WindowManager& window, Display* display, const X11Atoms& atoms)
      : window_(window), display_(display), atoms_(atoms) {}

  // False when no drag can start (another runs, the pointer is on no
  // screen of ours, the grab is refused).
  bool start(const std::u16string& text);
  bool active() const { return state_ != State::Idle; }
  // An event while a drag runs; true when the drag took it.
  bool handleEvent(XEvent& event);
  // Ends a drop the target never finished.
  void poll(uint32_t nowMs);

  // How the last drag ended (tests).
  enum class Outcome : uint8_t { Nothing, Dropped, Refused, Cancelled };
  Outcome lastOutcome() const { return outcome_; }

private:
  enum class State : uint8_t { Idle, Dragging, Dropping };
  void motion(int rootX, int rootY, unsigned long time);
  void release(unsigned int button, unsigned long time);
  void status(const XClientMessageEvent& message);
  void serve(const XSelectionRequestEvent& request);
  Window targetAt(int rootX, int rootY, long& version) const;
  void sendPosition(unsigned long time);
  void send(Window to, Atom type, long l1, long l2, long l3, long l4);
  void finish(Outcome outcome);

  WindowManager& window_;
  Display* display_;
  const X11Atoms& atoms_;

  State state_ = State::Idle;
  Outcome outcome_ = Outcome::Nothing;
  std::string text_;
  unsigned int heldButtons_ = 0;
  Window target_ = 0;
  bool accepted_ = false;
  bool awaitingStatus_ = false, positionPending_ = false;
  int rootX_ = 0, rootY_ = 0;
  unsigned long lastTime_ = 0;
  uint32_t dropStartedMs_ = 0;
};

}  // namespace quarix
