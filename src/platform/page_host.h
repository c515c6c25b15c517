#pragma once
// A web page: a view of the system's web engine, either in a window that is
// never on screen (its owner takes its pixels whenever they changed) or
// embedded in a child window of the engine's window, which the owner places
// and shows. The owner navigates it, writes HTML into it and sends it mouse
// and key input. Window thread only. Text is UTF-8 throughout.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarix::platform {

struct PageEvent {
  enum class Kind {
    statusText,     // the text the page shows as its status (a link's address while hovered)
    popupRefused,   // the page asked for a new window, which is never opened; text: its address
    loadFailed,     // the main page failed to load; text: "address: reason", number: a LoadFailure
    processEnded,   // the page's web process ended; text: the reason
    titleChanged,   // text: the new title
    progress,       // number: percent of the main page loaded
    committed,      // the main page's first bytes came; text: its address, number: its HTTP status (0: none)
    finished,       // the main page and its parts are loaded
    historyChanged, // whether there is a page to go back or forward to may have changed
    scrolled,       // the page scrolled
  };
  Kind kind;
  std::string text;
  int32_t number = 0;
  bool secure = false;  // committed: the page came over a verified secure connection
};

// Pointer or touch input that landed on an embedded page, in pixels of
// the page's window.
struct PageInput {
  enum class Kind { move, press, release, wheel, touchDown, touchMove, touchUp, keyDown };
  Kind kind;
  int32_t x = 0, y = 0;
  uint32_t button = 0;     // press, release: 1 left, 2 middle, 3 right; wheel: 4 up, 5 down, 6 left, 7 right
  uint32_t time = 0;       // the server's time of the event, in ms
  int32_t touch = 0;       // the touch's id
  uint32_t keycode = 0;    // keyDown: the server's key code
  uint32_t keyState = 0;   // keyDown: the server's modifier and button mask
  bool fromTouch = false;  // a pointer event the toolkit made from a touch
  // False for the wheel's smooth steps, which come beside its whole ones:
  // only whether the page takes it is asked.
  bool forEngine = true;
};

// Why a main page failed to load.
enum LoadFailure : int32_t {
  kLoadFailedOther = 0,
  kLoadCancelled = 1,        // stopped, or replaced by another navigation
  kLoadHostNotFound = 2,
  kLoadConnectFailed = 3,
  kLoadTimedOut = 4,
  kLoadUnknownProtocol = 5,
  kLoadBadAddress = 6,
  kLoadCertificateInvalid = 7,
};

// What a script run in the page gave.
struct ScriptAnswer {
  bool finished = false;  // false: the page did not answer in time
  bool hasValue = false;  // false: undefined or null
  std::string text;       // the value as text, or the error
  bool failed = false;    // the script threw; text: the error
};

class PageHost {
public:
  virtual ~PageHost() = default;

  // Whether the page has finished its first top-level load (before that it
  // has no pixels worth showing).
  virtual bool documentReady() const = 0;
  virtual void resize(int32_t width, int32_t height) = 0;
  // An address (http, https, file, about, data) or an absolute file path.
  virtual void load(const std::string& address) = 0;
  // Replaces the document with the HTML; relative addresses in it resolve
  // against `baseAddress` when one is given.
  virtual void html(const std::string& text, const std::string& baseAddress) = 0;
  // The body's scroll bars: "yes", "no" or "auto".
  virtual void setScroll(const std::string& mode) = 0;

  virtual void click(int32_t x, int32_t y) = 0;
  virtual void mouseMove(int32_t x, int32_t y) = 0;
  virtual void mouseUp(int32_t x, int32_t y) = 0;
  virtual void mouseDown(int32_t x, int32_t y) = 0;
  virtual void focus() = 0;
  // One Unicode code point, typed into whatever has the page's focus.
  virtual void typeCharacter(uint32_t codePoint) = 0;
  // A key press or release by the toolkit's key symbol (an X keysym).
  virtual void key(uint32_t keySymbol, bool release) = 0;

  // A count that moves whenever the page's pixels changed.
  virtual uint64_t frameStamp() const = 0;
  // The page's pixels, width by height RGBA rows top first, opaque; false
  // when the page has none yet.
  virtual bool pixels(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) = 0;

  // The events since the last call, oldest first.
  virtual std::vector<PageEvent> takeEvents() = 0;
  // Called (on the window thread, while the toolkit runs) whenever an event
  // was queued; an empty function stops the calls.
  virtual void onEvents(std::function<void()> ready) = 0;

  // Called (on the window thread) with each pointer and touch input that
  // lands on an embedded page, before the page has it; the page gets it
  // only when the call answers true. An empty function gives the page all.
  // The input the owner sends (mouseDown and the like) is not reported.
  virtual void onInput(std::function<bool(const PageInput&)> listener) = 0;

  // The page history of this view.
  virtual bool canGoBack() const = 0;
  virtual bool canGoForward() const = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual void reload() = 0;
  virtual void stop() = 0;
  // The page's scale, 100 for its own size.
  virtual void setZoom(int32_t percent) = 0;
  // The current address, "" before the first navigation.
  virtual std::string address() const = 0;

  // Runs the script in the page and waits for its value, at most
  // `limitMs` (the toolkit keeps running meanwhile).
  virtual ScriptAnswer runScript(const std::string& source, int32_t limitMs) = 0;
  // Prints the page: through the print dialog when `prompt`, otherwise to
  // the default printer; on a system without one, as PDF into a new file
  // of the user's documents folder, whose path `pdfFile` receives. False
  // with `why` when it cannot start.
  virtual bool print(bool prompt, std::string& pdfFile, std::string& why) = 0;
};

// A page of the given size, or null with `why` saying what is missing (no
// display, no web engine installed). With a parent window (an X window id
// of a child window of the engine's window) the page fills that window and
// is shown with it; otherwise it is off screen.
std::unique_ptr<PageHost> createPageHost(int32_t width, int32_t height, std::string& why, uint32_t parentWindow = 0);

// Empties the web data cache that every page of the process shares; false
// with `why` when it cannot be done (no page was made yet, or the time ran out).
bool clearPageCache(std::string& why);

// Notes on how pages run here (the sandbox's state), once per process: the
// first call after the first page was made returns it, later calls "".
std::string takePageHostNotes();

}  // namespace quarix::platform
