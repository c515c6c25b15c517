// native_browser's life, navigation, history, input and printing; the page
// queries are in native_browser_queries.cpp.
#include <filesystem>
#include <memory>
#include <string>

#include "objects/system/system_record.h"
#include "platform/page_host.h"
#include "scene/native_window.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "web/native_browser_page.h"
#include "web/native_browser_record.h"
#include "web/navigate_error_text.h"
#include "web/page_address.h"
#include "web/web_events.h"
#include "window/child_windows.h"

namespace quarix {
namespace {

// The window is made hidden at this size; the render walk gives it the
// object's rectangle.
constexpr int32_t kFirstSide = 100;
constexpr uint32_t kLastCodePoint = 0x10FFFF;
// A page script of the page's own operations is given this long.
constexpr int32_t kScriptLimitMs = 5000;

// Without a WebEventPoster service the event is dropped silently. Only progress passes done and
// total; the other events leave them at 0.
void post(NativeBrowserRecord* browser, WebEvent event, std::string_view text = {}, int32_t done = 0,
          int32_t total = 0) {
  if (WebEventPoster* poster = services().find<WebEventPoster>()) poster->post(browser, event, text, done, total);
}

// Requires nothing of the caller: without a page there is no host, and browser->page is not
// touched.
void applyScrollBars(NativeBrowserRecord* browser) {
  if (platform::PageHost* host = pageOf(browser)) host->setScroll(browser->page->hasScrollBars ? "auto" : "no");
}

// The page's events as the script object's.
void deliverEvents(NativeBrowserRecord* browser) {
  // Installed as the host's event handler by initNativeBrowser. takeEvents hands over everything
  // gathered since the last call, and the events are passed on in that order.
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return;
  for (const platform::PageEvent& event : host->takeEvents()) {
    switch (event.kind) {
      case platform::PageEvent::Kind::statusText: post(browser, WebEvent::statusChange, event.text); break;
      case platform::PageEvent::Kind::popupRefused: post(browser, WebEvent::externalUrlOpen, event.text); break;
      case platform::PageEvent::Kind::loadFailed:
        // loadFailureText answers null for some failures; those are neither logged nor posted to
        // the script.
        if (const char* text = loadFailureText(event.number)) {
          logPrintf(kLogWarning, "native_browser: the page did not load: %s", event.text.c_str());
          post(browser, WebEvent::error, text);
        }
        break;
      case platform::PageEvent::Kind::processEnded:
        logPrintf(kLogError, "native_browser: the page is gone: %s", event.text.c_str());
        break;
      case platform::PageEvent::Kind::titleChanged: post(browser, WebEvent::titleChange, event.text); break;
      // The event's number is a percentage, so the total is 100.
      case platform::PageEvent::Kind::progress: post(browser, WebEvent::progress, {}, event.number, 100); break;
      case platform::PageEvent::Kind::committed:
        // The link index belonged to the page just left, so it goes back to -1, none. The url is
        // stored directly in the record, which runs no on-set native; otherwise each page reached
        // by a link would be loaded a second time.
        browser->currentLink = -1;
        browser->url = scriptStringFromStdString(event.text);
        post(browser, event.secure ? WebEvent::secure : WebEvent::unsecure);
        // A server's error page still commits like any other: a 404 posts secure or unsecure first
        // and then the error, while a 200 posts no error.
        if (event.number >= 400) post(browser, WebEvent::error, httpStatusErrorText(event.number));
        break;
      case platform::PageEvent::Kind::finished:
        // Hidden scroll bars are asked for again on each finished page, before the script hears of
        // complete. When bars are wanted nothing has to be sent.
        if (!browser->page->hasScrollBars) applyScrollBars(browser);
        post(browser, WebEvent::complete);
        break;
      case platform::PageEvent::Kind::historyChanged: post(browser, WebEvent::stateChange); break;
      case platform::PageEvent::Kind::scrolled: post(browser, WebEvent::scroll); break;
    }
  }
}

// Pointer and touch input on the page reaches the engine's window at the
// matching point first; the page has it as allow_mouse and allow_touch say.
// A pointer event made from a touch goes nowhere when SYSTEM says so.
bool forwardPageInput(NativeBrowserRecord* browser, const platform::PageInput& input) {
  using Kind = platform::PageInput::Kind;
  // The answer tells the host whether the page gets the event too. The engine is served first and
  // whatever the answer: with allowTouch false, a touch move still reaches the engine's window but
  // not the page. A mouse event made from a touch that is not ignored counts as a mouse event and
  // follows allowMouse.
  const bool touch = input.kind == Kind::touchDown || input.kind == Kind::touchMove || input.kind == Kind::touchUp;
  if (!touch && input.fromTouch && systemEnvironment().ignoresTouchGeneratedMouse()) return false;
  ChildWindows* windows = services().find<ChildWindows>();
  // Input not marked for the engine skips the forwarding but is still subject to the two switches.
  if (windows != nullptr && input.forEngine) windows->forwardInput(browser->base.window, input);
  return touch ? browser->allowTouch : browser->allowMouse;
}

// The engine's key codes of the keys a page commonly takes, as key symbols.
uint32_t keySymbolOf(int32_t key) {
  // The results are X11 key symbols. Digits have the same value in both sets, while letters become
  // lower case: 'A' (0x41) gives 0x61. A key outside the table gives 0, which
  // nativeBrowserKeyPress logs and drops.
  if (key >= '0' && key <= '9') return static_cast<uint32_t>(key);
  if (key >= 'A' && key <= 'Z') return static_cast<uint32_t>(key - 'A' + 'a');
  switch (key) {
    case 0x08: return 0xFF08;  // backspace
    case 0x09: return 0xFF09;  // tab
    case 0x0D: return 0xFF0D;  // return
    case 0x1B: return 0xFF1B;  // escape
    case 0x20: return 0x0020;  // space
    case 0x21: return 0xFF55;  // page up
    case 0x22: return 0xFF56;  // page down
    case 0x23: return 0xFF57;  // end
    case 0x24: return 0xFF50;  // home
    case 0x25: return 0xFF51;  // left
    case 0x26: return 0xFF52;  // up
    case 0x27: return 0xFF53;  // right
    case 0x28: return 0xFF54;  // down
    case 0x2E: return 0xFFFF;  // delete
    default: return 0;
  }
}

// The key press flag that makes it a release.
constexpr int32_t kKeyUpFlag = 2;

}  // namespace

// Null when there is no record or its page could not be made. The functions here go through this
// test, so an object without a page takes their calls and does nothing.
platform::PageHost* pageOf(const NativeBrowserRecord* browser) {
  return browser != nullptr && browser->page != nullptr ? browser->page->host.get() : nullptr;
}

// Null has four causes: no page, no answer in time, a failed script, or a script that ran but gave
// no value. Only the second and third are logged, so a caller cannot tell from null alone that
// something went wrong. The call argument serves only to name the script method in the log.
std::unique_ptr<std::string> pageScript(NativeBrowserRecord* browser, const char* call, const std::string& source) {
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return nullptr;
  const platform::ScriptAnswer answer = host->runScript(source, kScriptLimitMs);
  if (!answer.finished) {
    logPrintf(kLogWarning, "native_browser.%s: the page did not answer within %d s", call, kScriptLimitMs / 1000);
    return nullptr;
  }
  if (answer.failed) {
    logPrintf(kLogWarning, "native_browser.%s: the page's script failed: %s", call, answer.text.c_str());
    return nullptr;
  }
  return answer.hasValue ? std::make_unique<std::string>(answer.text) : nullptr;
}

std::string scriptLiteral(const std::string& text) {
  std::string literal = "\"";
  for (const char c : text) {
    // The byte is compared as unsigned: where char is signed, the bytes of a non-ASCII character
    // are negative and would be taken for control characters.
    const auto unit = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (unit < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      literal += "\\u00";
      literal += kHex[unit >> 4];
      literal += kHex[unit & 0xF];
    } else {
      literal += c;
    }
  }
  // U+2028 and U+2029 end a line in older script parsers: written escaped.
  for (const char* separator : {"\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    // Both separators are three bytes long in UTF-8 and differ only in the last, which picks the
    // escape. The search goes on from the same place, and it ends because the escape put there
    // contains no separator.
    for (size_t at = literal.find(separator); at != std::string::npos; at = literal.find(separator, at)) {
      literal.replace(at, 3, separator[2] == '\xA8' ? "\\u2028" : "\\u2029");
    }
  }
  return literal + "\"";
}

void initNativeBrowser(NativeBrowserRecord* browser) {
  if (browser == nullptr) return;
  initNativeWindow(&browser->base);
  browser->agent = nullptr;
  browser->url = nullptr;
  browser->state = 0;
  browser->status = nullptr;
  browser->oldPageProcedure = nullptr;
  browser->page = nullptr;
  // Until a script says otherwise, the page receives touch and mouse input alike.
  browser->allowTouch = true;
  browser->allowMouse = true;
  browser->currentLink = -1;
  browser->marginTop = 0;
  browser->marginBottom = 0;
  browser->useGestures = false;
  browser->tipVisible = false;
  browser->tipDefaultMode = 0;
  browser->tipSize = {0.0f, 0.0f};
  browser->tipPosition = {0.0f, 0.0f};

  // The window has to exist before the host, which is created inside it. If either fails, page
  // stays null and the object remains fit for use and for destroying, without showing anything.
  if (!nativeWindowCreate(&browser->base, 0, 0, kFirstSide, kFirstSide)) {
    logPrintf(kLogError, "native_browser: web pages cannot be shown: the engine's window has no child windows");
    return;
  }
  std::string why;
  std::unique_ptr<platform::PageHost> host =
      platform::createPageHost(kFirstSide, kFirstSide, why, browser->base.window);
  if (host == nullptr) {
    logPrintf(kLogError, "native_browser: web pages cannot be shown: %s", why.c_str());
    return;
  }
  const std::string notes = platform::takePageHostNotes();
  if (!notes.empty()) logPrintf(kLogWarning, "native_browser: %s", notes.c_str());
  // Both handlers hold the bare record pointer, so the record must stay at its address while they
  // are set, and destroyNativeBrowser must remove them. They are installed before the first
  // content is loaded, so that its events are delivered as well.
  host->onEvents([browser] { deliverEvents(browser); });
  host->onInput([browser](const platform::PageInput& input) { return forwardPageInput(browser, input); });
  browser->page = new NativeBrowserPage{std::move(host)};
  // The page starts empty, as HTML (not as an address).
  browser->page->host->html("", "");
}

void destroyNativeBrowser(NativeBrowserRecord* browser) {
  if (browser == nullptr) return;
  // The handlers go first, so that nothing the host reports while it shuts down reaches a record
  // that is being taken apart. The page is then deleted before the window it lives in.
  if (platform::PageHost* host = pageOf(browser)) {
    host->onEvents({});
    host->onInput({});
  }
  delete browser->page;
  browser->page = nullptr;
  destroyNativeWindow(&browser->base);
}

// An empty url is ignored and the current page stays. Once the new page commits, deliverEvents
// replaces url with the address the page reports, which can differ from the text assigned.
void setNativeBrowserUrl(NativeBrowserRecord* browser) {
  if (browser == nullptr) return;
  const std::string text = toUtf8OrEmpty(browser->url);
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr || text.empty()) return;
  // With an error code, a failing current_path gives an empty path instead of throwing.
  std::error_code ignored;
  const std::string folder = std::filesystem::current_path(ignored).string();
  host->load(pageAddress(text, folder));
}

void nativeBrowserKeepSetting(NativeBrowserRecord*) {}

void nativeBrowserHtml(NativeBrowserRecord* browser, ScriptString* text) {
  if (platform::PageHost* host = pageOf(browser)) host->html(toUtf8OrEmpty(text), "");
}

void nativeBrowserStop(NativeBrowserRecord* browser) {
  if (platform::PageHost* host = pageOf(browser)) host->stop();
}

// At the newest page this only logs; a script can ask nativeBrowserCanGoForward first.
void nativeBrowserForward(NativeBrowserRecord* browser) {
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return;
  if (!host->canGoForward()) {
    logPrintf(kLogWarning, "GoForward: there is no page to go forward to");
    return;
  }
  host->goForward();
}

void nativeBrowserBack(NativeBrowserRecord* browser) {
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return;
  if (!host->canGoBack()) {
    logPrintf(kLogWarning, "GoBack: there is no page to go back to");
    return;
  }
  host->goBack();
}

bool nativeBrowserCanGoForward(NativeBrowserRecord* browser) {
  platform::PageHost* host = pageOf(browser);
  return host != nullptr && host->canGoForward();
}

bool nativeBrowserCanGoBack(NativeBrowserRecord* browser) {
  platform::PageHost* host = pageOf(browser);
  return host != nullptr && host->canGoBack();
}

void nativeBrowserRefresh(NativeBrowserRecord* browser) {
  if (platform::PageHost* host = pageOf(browser)) host->reload();
}

MapHandle* nativeBrowserHistory(NativeBrowserRecord*) {
  logPrintf(kLogWarning, "Not implemented.");
  return nullptr;
}

// Pages here have no home or search page of the user's to go to.
void nativeBrowserHome(NativeBrowserRecord* browser) {
  if (pageOf(browser) != nullptr) logPrintf(kLogWarning, "GoHome: no home page is set");
}

void nativeBrowserSearch(NativeBrowserRecord* browser) {
  if (pageOf(browser) != nullptr) logPrintf(kLogWarning, "GoSearch: no search page is set");
}

// The record is not used, as clearPageCache is not told of any one page. The answer is true in
// either case, and a failure shows only in the log.
bool nativeBrowserClearCache(NativeBrowserRecord*) {
  std::string why;
  if (!platform::clearPageCache(why)) logPrintf(kLogWarning, "native_browser.clear_cache: %s", why.c_str());
  return true;
}

// The pages keep no history of visited addresses beyond each view's own
// back and forward list: there is nothing to clear.
bool nativeBrowserClearHistory(NativeBrowserRecord*) { return true; }

void nativeBrowserMouseDown(NativeBrowserRecord* browser, int32_t x, int32_t y, int32_t) {
  if (platform::PageHost* host = pageOf(browser)) host->mouseDown(x, y);
}

void nativeBrowserMouseUp(NativeBrowserRecord* browser, int32_t x, int32_t y, int32_t) {
  if (platform::PageHost* host = pageOf(browser)) host->mouseUp(x, y);
}

void nativeBrowserMouseMove(NativeBrowserRecord* browser, int32_t x, int32_t y, int32_t) {
  if (platform::PageHost* host = pageOf(browser)) host->mouseMove(x, y);
}

void nativeBrowserReset(NativeBrowserRecord*) {}

// For keys rather than text: characters without a key symbol here go through
// nativeBrowserTypeCharacter.
void nativeBrowserKeyPress(NativeBrowserRecord* browser, int32_t key, int32_t flags) {
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return;
  const uint32_t symbol = keySymbolOf(key);
  if (symbol == 0) {
    logPrintf(kLogWarning, "native_browser.key_press: %d is no key a page takes", key);
    return;
  }
  // Only the one bit is looked at: flags of 2 or 3 release the key, 0 or 1 press it.
  host->key(symbol, (flags & kKeyUpFlag) != 0);
}

void nativeBrowserTypeCharacter(NativeBrowserRecord* browser, int32_t character) {
  const auto code = static_cast<uint32_t>(character);
  // Zero, negative values, surrogate halves (0xD800 to 0xDFFF) and values above 0x10FFFF are
  // refused, so the host is handed only whole code points.
  if (character <= 0 || code > kLastCodePoint || (code >= 0xD800 && code <= 0xDFFF)) {
    logPrintf(kLogWarning, "native_browser.key_press: %d is not a character", character);
    return;
  }
  if (platform::PageHost* host = pageOf(browser)) host->typeCharacter(code);
}

void nativeBrowserSetFocus(NativeBrowserRecord* browser) {
  logPrintf(kLogVerbose, "native_browser_set_focus");
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return;
  host->focus();
  // The host takes the focus first, then the script gives it back to the element that was active
  // in the page. The closing null makes the script's value a plain one instead of an element.
  // pageScript can wait up to 5 seconds here, and its answer is not needed.
  pageScript(browser, "sF", "if (document.activeElement) document.activeElement.focus(); null");
}

void nativeBrowserClearFocus(NativeBrowserRecord*) { logPrintf(kLogVerbose, "native_browser_clear_focus"); }

void nativeBrowserPrintStart(NativeBrowserRecord* browser, bool prompt) {
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return;
  // There are three outcomes: a failure logs the reason, a success with a file name logs where the
  // output went, and a success without one logs nothing.
  std::string why, file;
  if (!host->print(prompt, file, why)) {
    logPrintf(kLogWarning, "native_browser.print_start: %s", why.c_str());
  } else if (!file.empty()) {
    logPrintf(kLogInfo, "native_browser.print_start: no printer is set up: the page goes to %s", file.c_str());
  }
}

void nativeBrowserPrintCancel(NativeBrowserRecord*) {}

// Preview, page setup and the printer's properties are all in the print
// dialog here.
void nativeBrowserPrintDialog(NativeBrowserRecord* browser) { nativeBrowserPrintStart(browser, true); }

}  // namespace quarix
