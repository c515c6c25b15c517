// The window as a drop target on a real server: a drag source of the test
// (a second connection) offers text or a file list, asks at positions and
// drops; the window answers with the scripts' choice, reads the data of the
// best type, and reports enter, move, drop and leave only for a drag it
// accepts. Messages that do not fit the protocol change nothing.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/text_encoding.h"
#include "window/x11/x11_window_manager.h"

namespace quarix {
namespace {

// Plays the drag source against an X11WindowManager and checks both the answers on the wire and
// the calls that reach the window's callbacks. DropWindow logs those callbacks and accepts the one
// format named in welcome. DragSource sends the protocol messages from its own connection and
// hands out the data when the window asks for it. A drag goes enter, position, wait for
// XdndStatus, drop, wait for XdndFinished; await does the waiting and pumps both sides, since they
// share one thread.
class DropWindow : public X11WindowManager {
public:
  DropWindow() : X11WindowManager(0, 0, 200, 100, kDefaultDecorations) {}
  bool isDropFormatSupported(int32_t, int32_t, const std::u16string& format, const std::u16string&) override {
    // Stands in for the script's choice. Only the format name counts; the point and the other
    // string are ignored.
    return wideStringToUtf8(format) == welcome;
  }
  int32_t onDragEnter(int32_t px, int32_t py, int32_t) override { return note("enter", px, py); }
  int32_t onDragMove(int32_t px, int32_t py, int32_t) override { return note("move", px, py); }
  int32_t onDragLeave() override {
    log += "leave;";
    return 0;
  }
  int32_t onDrop(int32_t px, int32_t py, const std::string& format, const std::string& text) override {
    // Format and text are logged exactly as handed over, so the expected strings also pin down the
    // conversion from X types to format names.
    log += "drop " + std::to_string(px) + "," + std::to_string(py) + " " + format + " [" + text + "];";
    return 0;
  }
  std::string welcome;
  std::string log;

private:
  int32_t note(const char* what, int32_t px, int32_t py) {
    log += std::string(what) + " " + std::to_string(px) + "," + std::to_string(py) + ";";
    return 0;
  }
};

// A drag source on a connection of its own: it owns the drag selection,
// serves the data of its types, and keeps the target's answers.
using Offers = std::vector<std::pair<std::string, std::string>>;

class DragSource {
public:
  explicit DragSource(Offers offers) : offers_(std::move(offers)) {
    display_ = XOpenDisplay(nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    selection_ = XInternAtom(display_, "XdndSelection", False);
    // Owning the selection is what makes the server send the window's data requests to this
    // connection, where serve answers them.
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    // Reads the member, as the parameter has been moved from. Each atom lands at the index of its
    // offer, which serve relies on.
    for (const auto& offer : offers_) types_.push_back(XInternAtom(display_, offer.first.c_str(), False));
    XFlush(display_);
  }
  ~DragSource() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  void enter(Window target, int version = 5) {
    long types[3] = {};
    // The message itself holds at most three types; slots without an offer stay zero.
    for (size_t i = 0; i < types_.size() && i < 3; ++i) types[i] = static_cast<long>(types_[i]);
    const bool list = types_.size() > 3;
    if (list) {
      // Written before the enter message is sent, because the target may read the list as soon as
      // it hears of the drag. Atoms are unsigned long, which fits the array of longs that Xlib
      // expects for format 32.
      XChangeProperty(display_, window_, XInternAtom(display_, "XdndTypeList", False), XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(types_.data()),
                      static_cast<int>(types_.size()));
    }
    // The version goes in the top byte and bit 0 says that there is a longer list: version 5 with
    // four types gives 0x05000001.
    send(target, "XdndEnter", {static_cast<long>(window_), (static_cast<long>(version) << 24) | (list ? 1 : 0),
                               types[0], types[1], types[2]});
  }
  void position(Window target, int rootX, int rootY) {
    // The root point is packed with x in the upper and y in the lower 16 bits, so 10,20 becomes
    // 655380. A negative y would overwrite the bits of x.
    send(target, "XdndPosition", {static_cast<long>(window_), 0, (static_cast<long>(rootX) << 16) | rootY,
                                  CurrentTime, static_cast<long>(XInternAtom(display_, "XdndActionCopy", False))});
  }
  void drop(Window target) { send(target, "XdndDrop", {static_cast<long>(window_), 0, CurrentTime, 0, 0}); }
  void leave(Window target) { send(target, "XdndLeave", {static_cast<long>(window_), 0, 0, 0, 0}); }
  // The format can be set so that a test can send a message of the wrong one; the five longs are
  // filled in either way.
  void send(Window target, const char* type, std::array<long, 5> data, int format = 32) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display_, type, False);
    event.xclient.format = format;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[static_cast<size_t>(i)];
    // With an empty event mask the server delivers the event to the client that created the target
    // window.
    XSendEvent(display_, target, False, NoEventMask, &event);
    XFlush(display_);
  }

  // Serves requests and collects answers while the window pumps, until an
  // answer of the given type arrives (or two seconds pass).
  bool await(DropWindow& window, const char* answer) {
    const Atom wanted = XInternAtom(display_, answer, False);
    // 200 turns of 10 ms make the two seconds. A test that expects no answer spends all of them.
    for (int turn = 0; turn < 200; ++turn) {
      window.pumpMessages();
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // Requests must be served while waiting: the window cannot finish a drop before it has the
        // data.
        if (event.type == SelectionRequest) serve(event.xselectionrequest);
        if (event.type == ClientMessage && event.xclient.message_type == wanted) {
          last_ = event.xclient;
          // Events behind the answer stay queued for the next call, while client messages of other
          // types read on the way are discarded.
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Holds the answer of the latest await that returned true, and is all zero before the first.
  const XClientMessageEvent& last() const { return last_; }
  int requests = 0;

private:
  void serve(const XSelectionRequestEvent& request) {
    // Counts each request, also one for a type that is not on offer.
    ++requests;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor that the conversion failed. It stays so unless an offer matches,
    // and the reply is sent in both cases so that the requestor does not wait in vain.
    reply.xselection.property = None;
    for (size_t i = 0; i < offers_.size(); ++i) {
      if (types_[i] != request.target) continue;
      // The data has to be in the requestor's property before the notify goes out, as that event
      // tells it to read. Format 8 makes the length a count of bytes.
      XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offers_[i].second.data()),
                      static_cast<int>(offers_[i].second.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  Atom selection_ = 0;
  std::vector<std::pair<std::string, std::string>> offers_;
  // Parallel to offers_: entry i is the atom of the type name in offers_[i].
  std::vector<Atom> types_;
  XClientMessageEvent last_{};
};

// The window's client origin on the root, for positions in root coordinates.
void origin(DropWindow& window, int& rootX, int& rootY) {
  Display* display = XOpenDisplay(nullptr);
  Window child = 0;
  // Asks the server where the client area really is, since a window manager may have moved it from
  // the 0,0 it was created with.
  XTranslateCoordinates(display, window.window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
  XCloseDisplay(display);
}

TEST(X11DropTarget, TheWindowSaysItTakesDrops) {
  DropWindow window;
  Display* display = XOpenDisplay(nullptr);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Read over a second connection, as another program would see it.
  ASSERT_EQ(XGetWindowProperty(display, window.window, XInternAtom(display, "XdndAware", False), 0, 1, False, XA_ATOM,
                               &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  // Xlib returns format 32 data as longs, hence the cast.
  EXPECT_EQ(*reinterpret_cast<long*>(data), 5) << "protocol version 5";
  XFree(data);
  XCloseDisplay(display);
}

TEST(X11DropTarget, AcceptedTextIsDroppedWithItsFormat) {
  DropWindow window;
  window.welcome = "Unicode Text";
  int rootX = 0, rootY = 0;
  origin(window, rootX, rootY);
  // The plain STRING is offered first, yet the UTF-8 text is the one expected in the drop.
  DragSource source(Offers{{"STRING", "latin"}, {"UTF8_STRING", "h\xC3\xA9llo"}});
  source.enter(window.window);
  source.position(window.window, rootX + 10, rootY + 20);
  ASSERT_TRUE(source.await(window, "XdndStatus"));
  EXPECT_EQ(source.last().data.l[1] & 1, 1) << "accepted";
  // The first long of the answer names the window that was asked.
  EXPECT_EQ(static_cast<unsigned long>(source.last().data.l[0]), window.window);
  // A second position within the same drag is reported as a move, not as another enter.
  source.position(window.window, rootX + 15, rootY + 25);
  ASSERT_TRUE(source.await(window, "XdndStatus"));
  source.drop(window.window);
  ASSERT_TRUE(source.await(window, "XdndFinished"));
  EXPECT_EQ(source.last().data.l[1] & 1, 1) << "the drop was taken";
  EXPECT_EQ(source.requests, 1) << "the data is asked for once per drag";
  // XdndDrop carries no coordinates, so the drop is reported at the last position, 15,25.
  EXPECT_EQ(window.log, "enter 10,20;move 15,25;drop 15,25 Unicode Text [h\xC3\xA9llo];");
}

TEST(X11DropTarget, AFileListIsDroppedAsPaths) {
  DropWindow window;
  window.welcome = "Files";
  DragSource source(Offers{{"text/uri-list", "file:///tmp/a%20b\r\nfile://localhost/etc/x\r\n"}});
  source.enter(window.window);
  int rootX = 0, rootY = 0;
  origin(window, rootX, rootY);
  source.position(window.window, rootX + 1, rootY + 2);
  ASSERT_TRUE(source.await(window, "XdndStatus"));
  source.drop(window.window);
  ASSERT_TRUE(source.await(window, "XdndFinished"));
  // The file scheme and the localhost host are removed, %20 becomes a space, and the paths are
  // joined by a single newline with none after the last.
  EXPECT_EQ(window.log, "enter 1,2;drop 1,2 Files [/tmp/a b\n/etc/x];");
}

TEST(X11DropTarget, ALongTypeListIsReadFromTheSource) {
  DropWindow window;
  window.welcome = "Files";
  // Four offers are one more than the enter message holds. The file list is last, so it can only
  // be found through XdndTypeList.
  DragSource source(Offers{{"text/html", "<b>x</b>"},
                     {"image/png", "png"},
                     {"application/x-other", "?"},
                     {"text/uri-list", "file:///fourth"}});
  source.enter(window.window);
  source.position(window.window, 0, 0);
  ASSERT_TRUE(source.await(window, "XdndStatus"));
  EXPECT_EQ(source.last().data.l[1] & 1, 1) << "the fourth type was seen";
  source.drop(window.window);
  ASSERT_TRUE(source.await(window, "XdndFinished"));
  // Root 0,0 was sent without asking for the origin, so the client point is not known here and
  // only the format and path are looked for.
  EXPECT_NE(window.log.find("Files [/fourth]"), std::string::npos) << window.log;
}

TEST(X11DropTarget, ARefusedDragReachesNoScript) {
  DropWindow window;
  // Matches no format name, so every question about a format is answered with no.
  window.welcome = "nothing offered";
  DragSource source(Offers{{"UTF8_STRING", "text"}});
  source.enter(window.window);
  source.position(window.window, 0, 0);
  ASSERT_TRUE(source.await(window, "XdndStatus"));
  EXPECT_EQ(source.last().data.l[1] & 1, 0) << "refused";
  EXPECT_EQ(source.last().data.l[4], 0) << "no action";
  source.leave(window.window);
  window.pumpMessages();
  EXPECT_EQ(window.log, "") << "no enter, so no leave either";
}

TEST(X11DropTarget, AcceptedThenLeftReportsTheLeave) {
  DropWindow window;
  window.welcome = "Text";
  DragSource source(Offers{{"STRING", "x"}});
  source.enter(window.window);
  source.position(window.window, 0, 0);
  ASSERT_TRUE(source.await(window, "XdndStatus"));
  source.leave(window.window);
  // A leave gets no answer that await could wait for, so the log is polled for up to 20 turns of
  // 10 ms.
  for (int i = 0; i < 20 && window.log.find("leave") == std::string::npos; ++i) {
    window.pumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(window.log.find("enter"), std::string::npos);
  EXPECT_NE(window.log.find("leave;"), std::string::npos);
}

TEST(X11DropTarget, MessagesOutsideTheProtocolChangeNothing) {
  DropWindow window;
  window.welcome = "Text";
  DragSource source(Offers{{"STRING", "x"}});
  // The faulty messages go out together, and one wait at the end covers them all: none may start a
  // drag, so the position and the drop after them find nothing to act on.
  source.send(window.window, "XdndEnter", {0, 5L << 24, 0, 0, 0}, 32);            // no source
  source.send(window.window, "XdndEnter", {1, 2L << 24, 0, 0, 0}, 32);            // too old a version
  source.send(window.window, "XdndEnter", {1, 5L << 24, 0, 0, 0}, 8);             // wrong format
  source.position(window.window, 0, 0);                                            // no drag in progress
  source.drop(window.window);
  for (int i = 0; i < 10; ++i) window.pumpMessages();
  EXPECT_FALSE(source.await(window, "XdndStatus")) << "no answer to a drag that never began";
  EXPECT_EQ(window.log, "");
}

}  // namespace
}  // namespace quarix
