#pragma once
// An off-screen web page: a view of the system's web engine in a window that
// is never on screen, sized by its owner, which navigates it, writes HTML
// into it, sends it mouse and key input and takes its pixels whenever they
// changed. Window thread only. Text is UTF-8 throughout.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarix::platform {

struct PageEvent {
  enum class Kind {
    statusText,     // the text the page shows as its status (a link's address while hovered)
    popupRefused,   // the page asked for a new window, which is never opened
    loadFailed,     // the main page failed to load; text: "address: reason"
    processEnded,   // the page's web process ended; text: the reason
  };
  Kind kind;
  std::string text;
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
  virtual void focus() = 0;
  // One Unicode code point, typed into whatever has the page's focus.
  virtual void typeCharacter(uint32_t codePoint) = 0;

  // A count that moves whenever the page's pixels changed.
  virtual uint64_t frameStamp() const = 0;
  // The page's pixels, width by height RGBA rows top first, opaque; false
  // when the page has none yet.
  virtual bool pixels(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) = 0;

  // The events since the last call, oldest first.
  virtual std::vector<PageEvent> takeEvents() = 0;
};

// A page of the given size, or null with `why` saying what is missing (no
// display, no web engine installed).
std::unique_ptr<PageHost> createPageHost(int32_t width, int32_t height, std::string& why);

// Notes on how pages run here (the sandbox's state), once per process: the
// first call after the first page was made returns it, later calls "".
std::string takePageHostNotes();

}  // namespace quarix::platform
