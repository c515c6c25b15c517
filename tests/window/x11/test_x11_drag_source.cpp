// The window as a drag source on a real server: with a button held (XTest)
// a script's text is dragged to a window of another connection that takes
// drops; the target is entered, asked at positions, and on release gets the
// drop and the text as UTF-8. A refused drag, Escape and a drag without a
// held button end with a leave (or nothing) and each ends with one
// onDragComplete.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "window/x11/x11_window_manager.h"

namespace quarix {
namespace {

// Drags text out of an X11WindowManager into a window owned by a second X connection in the same
// process. pressOver shows the source and holds the button over it, startDrag begins the drag, and
// DropClient::run then pumps the source and the target in turn so that each can answer the other.
// Both sides share one thread, so the tests must call run after every injected input for it to
// take effect. The target's log records the protocol steps in order, and the source counts how
// often it was told that the drag ended.
class SourceWindow : public X11WindowManager {
public:
  SourceWindow() : X11WindowManager(0, 0, 200, 100, kDefaultDecorations) {}
  int32_t onDragComplete(int32_t, int32_t, int32_t) override {
    // A count and not a flag, so that a drag reported as ended twice is noticed.
    ++completions;
    return 0;
  }
  int completions = 0;
};

// A window of another program that takes drops: it accepts or refuses
// each position, fetches the text at a drop and finishes it.
class DropClient {
public:
  explicit DropClient(bool accept) : accept_(accept) {
    display_ = XOpenDisplay(nullptr);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or framing the window: it stays at 400,400 with a size of
    // 100x100, and the tests can aim at 450,450.
    attributes.override_redirect = True;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 400, 400, 100, 100, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect, &attributes);
    // Xlib takes property data of format 32 as an array of long, also where long has 64 bits, so
    // the version must not be an int.
    const long version = 5;
    XChangeProperty(display_, window_, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XMapWindow(display_, window_);
    // Waits until the server has created and mapped the window, so that the source can find it
    // under the pointer.
    XSync(display_, False);
  }
  ~DropClient() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }
  // XTest moves the server's own pointer, so the source sees this as real input although another
  // connection asked for it.
  void movePointer(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
  }
  void button(bool press) {
    XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
    XSync(display_, False);
  }
  void key(KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
  }

  // Pumps both sides for a while, answering as a target does.
  void run(SourceWindow& source, int turns = 30) {
    // Always runs the full number of turns, about 10 ms each, so the default of 30 takes at least
    // 300 ms. There is no early end on success.
    for (int turn = 0; turn < turns; ++turn) {
      source.pumpMessages();
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ClientMessage) message(event.xclient);
        if (event.type == SelectionNotify) fetched(event.xselection);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string log;

private:
  void message(const XClientMessageEvent& m) {
    // In the messages a drag source sends, the first long is its own window, which is where the
    // answers go.
    const Window from = static_cast<Window>(m.data.l[0]);
    if (m.message_type == atom("XdndEnter")) {
      // The protocol version sits in the top byte of the second long.
      log += "enter v" + std::to_string((m.data.l[1] >> 24) & 0xFF);
      // The enter message has room for three types; unused slots are zero and have no atom name to
      // look up.
      for (int i = 2; i < 5; ++i) {
        if (m.data.l[i] == 0) continue;
        char* name = XGetAtomName(display_, static_cast<Atom>(m.data.l[i]));
        log += std::string(" ") + name;
        XFree(name);
      }
      log += ";";
    } else if (m.message_type == atom("XdndPosition")) {
      // How many positions arrive depends on timing, so only the first is logged, but each one is
      // answered.
      if (log.find("position") == std::string::npos) log += "position;";
      reply(from, "XdndStatus", accept_ ? 1 : 0, accept_ ? static_cast<long>(atom("XdndActionCopy")) : 0);
    } else if (m.message_type == atom("XdndLeave")) {
      log += "leave;";
    } else if (m.message_type == atom("XdndDrop")) {
      log += "drop;";
      // Kept because the SelectionNotify that follows does not say which window to send the finish
      // to.
      source_ = from;
      // Asks for the text to be put in the DROPPED property of this window, using the time stamp
      // from the drop. The answer arrives as a SelectionNotify and goes to fetched.
      XConvertSelection(display_, atom("XdndSelection"), atom("UTF8_STRING"), atom("DROPPED"), window_,
                        static_cast<Time>(m.data.l[2]));
      XFlush(display_);
    }
  }
  void fetched(const XSelectionEvent& event) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A property of None means the owner could not convert the text. The length of 1024 counts
    // 32-bit units, so up to 4096 bytes are read, and True deletes the property once it has been
    // read.
    if (event.property != None &&
        XGetWindowProperty(display_, window_, event.property, 0, 1024, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      log += "text [" + std::string(reinterpret_cast<char*>(data), count) + "];";
    }
    if (data != nullptr) XFree(data);
    // Sent even when no text came, so that the source is not left waiting for the end of the drop.
    reply(source_, "XdndFinished", 1, static_cast<long>(atom("XdndActionCopy")));
  }
  void reply(Window to, const char* type, long l1, long l2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[4] = l2;
    // XdndStatus carries the action in the fifth long, XdndFinished in the third, so it is moved
    // for the latter.
    if (std::string(type) == "XdndFinished") {
      event.xclient.data.l[2] = l2;
      event.xclient.data.l[4] = 0;
    }
    XSendEvent(display_, to, False, NoEventMask, &event);
    XFlush(display_);
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  Window source_ = 0;
  bool accept_;
};

// The source window shown at the top left, the pointer pressed over it.
void pressOver(SourceWindow& source, DropClient& client) {
  source.showWindow();
  client.run(source, 5);
  client.movePointer(50, 50);
  client.button(true);
  // Lets the source see the press before startDrag is called.
  client.run(source, 3);
}

TEST(X11DragSource, TextIsDroppedOnAWindowThatTakesIt) {
  SourceWindow source;
  DropClient client(true);
  pressOver(source, client);
  ASSERT_EQ(source.startDrag(u"h\u00E9llo"), 0);
  EXPECT_TRUE(source.dragging());
  EXPECT_EQ(source.startDrag(u"again"), -1) << "one drag at a time";
  client.movePointer(450, 450);
  client.run(source);
  // A second move inside the target brings a further position, which the log leaves out.
  client.movePointer(460, 455);
  client.run(source, 10);
  client.button(false);
  client.run(source);
  EXPECT_EQ(client.log, "enter v5 UTF8_STRING text/plain;charset=utf-8;position;drop;text [h\xC3\xA9llo];");
  EXPECT_FALSE(source.dragging());
  EXPECT_EQ(source.completions, 1);
}

TEST(X11DragSource, ARefusedDragLeavesTheTarget) {
  SourceWindow source;
  DropClient client(false);
  pressOver(source, client);
  ASSERT_EQ(source.startDrag(u"no"), 0);
  client.movePointer(450, 450);
  client.run(source);
  client.button(false);
  client.run(source);
  // The release over a target that refused gives a leave where an accepting one gets the drop.
  EXPECT_EQ(client.log, "enter v5 UTF8_STRING text/plain;charset=utf-8;position;leave;");
  EXPECT_EQ(source.completions, 1);
}

TEST(X11DragSource, EscapeCancels) {
  SourceWindow source;
  DropClient client(true);
  pressOver(source, client);
  ASSERT_EQ(source.startDrag(u"cancelled"), 0);
  client.movePointer(450, 450);
  client.run(source);
  client.key(XK_Escape);
  client.run(source);
  // The button belongs to the server and outlives this test, so it is let go here. The drag is
  // already over, and the release must add neither a drop nor a second completion.
  client.button(false);
  client.run(source, 5);
  EXPECT_EQ(client.log, "enter v5 UTF8_STRING text/plain;charset=utf-8;position;leave;");
  EXPECT_EQ(source.completions, 1);
}

TEST(X11DragSource, WithoutAHeldButtonTheDragEndsWhereItBegan) {
  SourceWindow source;
  DropClient client(true);
  source.showWindow();
  client.run(source, 5);
  // The pointer rests on a window that would accept, but no button is down. startDrag still
  // returns 0, and the drag then ends by itself.
  client.movePointer(450, 450);
  ASSERT_EQ(source.startDrag(u"at once"), 0);
  client.run(source, 10);
  EXPECT_FALSE(source.dragging());
  EXPECT_EQ(source.completions, 1);
  // Whether the target was entered at all is left open; only a drop is ruled out.
  EXPECT_EQ(client.log.find("drop"), std::string::npos) << "nothing was accepted before the end";
}

}  // namespace
}  // namespace quarix
