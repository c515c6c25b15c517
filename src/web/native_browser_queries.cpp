// native_browser's view of its page: zoom, scrolling, the elements at a
// point, links, finding and the selection. Each is a short script run in the
// page, whose answer comes back as text.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "objects/values/value_types.h"
#include "support/log.h"
#include "web/native_browser_page.h"
#include "web/native_browser_record.h"

namespace quarix {
namespace {

// Two script arguments without the parentheses: 3 and -4 give "3, -4".
std::string point(int32_t x, int32_t y) { return std::to_string(x) + ", " + std::to_string(y); }

// Reads the leading whole number of the answer, so "12.5" gives 12. A missing answer and one that
// is no number both give 0, which callers cannot tell from a real 0.
int32_t number(NativeBrowserRecord* browser, const char* call, const std::string& source) {
  const std::unique_ptr<std::string> answer = pageScript(browser, call, source);
  if (answer == nullptr) return 0;
  return static_cast<int32_t>(std::strtol(answer->c_str(), nullptr, 10));
}

// "a b" as two numbers; (0, 0) without an answer.
Vec2 pair(NativeBrowserRecord* browser, const char* call, const std::string& source) {
  const std::unique_ptr<std::string> answer = pageScript(browser, call, source);
  Vec2 result{0.0f, 0.0f};
  if (answer == nullptr) return result;
  char* rest = nullptr;
  // strtof leaves rest at the space after the first number, and the second call skips that space:
  // "110 70" gives (110, 70). rest is set even when no number is found, so the second call never
  // gets null.
  result.x = std::strtof(answer->c_str(), &rest);
  result.y = std::strtof(rest, nullptr);
  return result;
}

// Copies the value into a newly made record for the script; null when no record could be made.
Vec2* newVec2(Vec2 value, const char* call) {
  auto* record = static_cast<Vec2*>(newValueRecord(sizeof(Vec2), call));
  if (record != nullptr) *record = value;
  return record;
}

// Keeps "no answer" apart from an answer: null is passed on as null, and other text becomes a
// script string.
ScriptString* text(NativeBrowserRecord* browser, const char* call, const std::string& source) {
  const std::unique_ptr<std::string> answer = pageScript(browser, call, source);
  return answer == nullptr ? nullptr : scriptStringFromStdString(*answer);
}

// For scripts run for their effect. The added null replaces the statement's own value as the
// script's result, which is dropped here.
void run(NativeBrowserRecord* browser, const char* call, const std::string& source) {
  pageScript(browser, call, source + "; null");
}

// The element at a point of the page's view, or null.
std::string elementAt(int32_t x, int32_t y) { return "document.elementFromPoint(" + point(x, y) + ")"; }

// Moves current_link to `index` (computed from the link count n and the
// current link c) and focuses that link.
void focusLink(NativeBrowserRecord* browser, const char* call, int32_t (*next)(int32_t current, int32_t count)) {
  if (pageOf(browser) == nullptr) return;
  const int32_t count = number(browser, call, "document.links.length");
  // Without links current_link keeps its value. The callbacks can therefore rely on a count of at
  // least 1.
  if (count <= 0) return;
  // The index is stored before the focus script runs. That script looks the link up again and
  // tests it, since the page may have changed its links after they were counted.
  browser->currentLink = next(browser->currentLink, count);
  run(browser, call, "{ const l = document.links[" + std::to_string(browser->currentLink) + "]; if (l) l.focus(); }");
}

}  // namespace

// Sets the zoom on the host and remembers it in zoomPercent, which nativeBrowserScrollIntoViewAt
// needs for its conversions. A percentage of 0 or less is logged and changes neither.
void nativeBrowserZoom(NativeBrowserRecord* browser, int32_t percent) {
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return;
  if (percent <= 0) {
    logPrintf(kLogWarning, "native_browser.zoom: %d is no percentage above 0", percent);
    return;
  }
  browser->page->zoomPercent = percent;
  host->setZoom(percent);
}

// Sets the scroll position of the body alone, whereas nativeBrowserScroll moves the window.
void nativeBrowserPan(NativeBrowserRecord* browser, int32_t x, int32_t y) {
  run(browser, "pan", "if (document.body) { document.body.scrollLeft = " + std::to_string(x) +
                          "; document.body.scrollTop = " + std::to_string(y) + "; }");
}

// The body's scroll position and the document element's, summed (only one
// of them scrolls, depending on the document's mode).
int32_t nativeBrowserScrollX(NativeBrowserRecord* browser) {
  return number(browser, "get_scroll_x",
                "(document.body ? document.body.scrollLeft : 0) + "
                "(document.documentElement ? document.documentElement.scrollLeft : 0)");
}

int32_t nativeBrowserScrollY(NativeBrowserRecord* browser) {
  return number(browser, "get_scroll_y",
                "(document.body ? document.body.scrollTop : 0) + "
                "(document.documentElement ? document.documentElement.scrollTop : 0)");
}

// The body first, then the document element, which wins when it has a size.
int32_t nativeBrowserScrollWidth(NativeBrowserRecord* browser) {
  // The result is how far the page can scroll, not its full width: content 1500 wide in a view of
  // 1000 gives 500. The closing r is the value of the script.
  return number(browser, "get_scroll_width",
                "{ let r = 0; for (const e of [document.body, document.documentElement]) "
                "if (e && e.clientWidth > 0) r = e.scrollWidth - e.clientWidth; r }");
}

int32_t nativeBrowserScrollHeight(NativeBrowserRecord* browser) {
  // As for the width: content 3000 high in a view of 800 gives 2200, and 0 when neither element
  // has a height.
  return number(browser, "get_scroll_height",
                "{ let r = 0; for (const e of [document.body, document.documentElement]) "
                "if (e && e.clientHeight > 0) r = e.scrollHeight - e.clientHeight; r }");
}

// Null when no element lies at the point, as the script then gives null.
ScriptString* nativeBrowserInnerHtmlAt(NativeBrowserRecord* browser, int32_t x, int32_t y) {
  return text(browser, "active_element_inner_html", "{ const e = " + elementAt(x, y) + "; e ? e.innerHTML : null }");
}

// The element's offset summed up its chain of offset parents.
Vec2* nativeBrowserPositionAt(NativeBrowserRecord* browser, int32_t x, int32_t y) {
  // The x and y in the script are its own sums; the point is already written into it as numbers.
  // An element at (10, 20) in an offset parent at (100, 50) gives "110 70". No element gives (0,
  // 0), the same as one at the page's origin.
  const Vec2 position = pair(browser, "active_element_position",
                             "{ let e = " + elementAt(x, y) +
                                 ", x = 0, y = 0; if (!e) null; else { for (; e; e = e.offsetParent) "
                                 "{ x += e.offsetLeft; y += e.offsetTop; } x + ' ' + y } }");
  return newVec2(position, "native_browser.active_element_position");
}

// The size is the element's layout box, offsetWidth by offsetHeight; (0, 0) when nothing is at the
// point.
Vec2* nativeBrowserSizeAt(NativeBrowserRecord* browser, int32_t x, int32_t y) {
  const Vec2 size = pair(browser, "active_element_size",
                         "{ const e = " + elementAt(x, y) + "; e ? e.offsetWidth + ' ' + e.offsetHeight : null }");
  return newVec2(size, "native_browser.active_element_size");
}

// Zooms so that the table or division at the point fills the view (never
// below 100 percent), then scrolls it into view.
void nativeBrowserScrollIntoViewAt(NativeBrowserRecord* browser, int32_t x, int32_t y) {
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return;
  // Kept at 1 or more because it divides the point below.
  const int32_t zoom = std::max(browser->page->zoomPercent, 1);
  // Turns a point of the zoomed view into the page's own units: at 200 percent, x 300 becomes 150.
  // The division drops fractions.
  const int32_t px = x * 100 / zoom, py = y * 100 / zoom;
  // Climbs the offset parents to the nearest TABLE or DIV, or to the last parent if there is none.
  // The element is left in window.__quarixTarget because the zoom must be set before a second
  // script scrolls to it. The answer is the view's width and height, the element's width and
  // height, then the tag names passed on the way.
  const std::unique_ptr<std::string> answer = pageScript(
      browser, "active_element_scroll_into_view",
      "{ let e = " + elementAt(px, py) +
          ", tags = []; if (!e) null; else { tags.push(e.tagName); "
          "while (!/^(TABLE|DIV)$/i.test(e.tagName) && e.offsetParent) { e = e.offsetParent; tags.push(e.tagName); } "
          "window.__quarixTarget = e; innerWidth + ' ' + innerHeight + ' ' + e.offsetWidth + ' ' + e.offsetHeight + "
          "' ' + tags.join(' ') } }");
  if (answer == nullptr) return;
  char* rest = nullptr;
  // Each strtol starts where the one before stopped, so the order must match the script's. After
  // the fourth, rest points at the tag names.
  const long width = std::strtol(answer->c_str(), &rest, 10);
  const long height = std::strtol(rest, &rest, 10);
  const long elementWidth = std::strtol(rest, &rest, 10);
  const long elementHeight = std::strtol(rest, &rest, 10);
  for (const char* tag = rest; *tag != '\0';) {
    while (*tag == ' ') ++tag;
    const char* end = tag;
    while (*end != '\0' && *end != ' ') ++end;
    // A run of trailing spaces leaves an empty name, which is not logged.
    if (end > tag) logPrintf(kLogInfo, "tagname=%.*s", static_cast<int>(end - tag), tag);
    tag = end;
  }
  // An element of no width or height sets no zoom of its own.
  long fit = 100;
  if (elementWidth > 0 && elementHeight > 0) {
    // Multiplying by zoom gives the view's size at 100 percent, and 50 is kept free on each axis.
    // For a view of 800 by 600 at zoom 200 and an element of 400 by 500: (1600 - 50) * 100 / 400 =
    // 387 and (1200 - 50) * 100 / 500 = 230. The smaller one, 230, lets both sides fit.
    fit = std::min((width * zoom / 100 - 50) * 100 / elementWidth, (height * zoom / 100 - 50) * 100 / elementHeight);
  }
  // Goes through nativeBrowserZoom so that zoomPercent follows. The scroll comes after it, as
  // zooming changes the layout, and its script also removes the global left in the page.
  nativeBrowserZoom(browser, static_cast<int32_t>(std::clamp(fit, 100L, 1000L)));
  run(browser, "active_element_scroll_into_view",
      "if (window.__quarixTarget) { window.__quarixTarget.scrollIntoView(true); delete window.__quarixTarget; }");
}

void nativeBrowserHasScrollBars(NativeBrowserRecord* browser, bool shown) {
  platform::PageHost* host = pageOf(browser);
  if (host == nullptr) return;
  // The choice is remembered with the page as well as applied to the host.
  browser->page->hasScrollBars = shown;
  host->setScroll(shown ? "auto" : "no");
}

// Moves to an absolute position; also bound as scroll_to.
void nativeBrowserScroll(NativeBrowserRecord* browser, int32_t x, int32_t y) {
  run(browser, "scroll", "window.scroll(" + point(x, y) + ")");
}

void nativeBrowserScrollBy(NativeBrowserRecord* browser, int32_t dx, int32_t dy) {
  run(browser, "scroll_by", "window.scrollBy(" + point(dx, dy) + ")");
}

// Empty text leaves the selection alone. Otherwise the selection is dropped first, so that the
// search does not start from it. The three false arguments ask for any letter case, forward
// direction and no wrapping. scriptLiteral keeps quotes in the text from ending the script's
// string.
void nativeBrowserFind(NativeBrowserRecord* browser, ScriptString* wanted) {
  if (isEmptyString(wanted)) return;
  run(browser, "find",
      "{ getSelection().removeAllRanges(); window.find(" + scriptLiteral(toUtf8OrEmpty(wanted)) +
          ", false, false, false); }");
}

// Addresses hold no line end (a page's own are dropped when parsed).
MapHandle* nativeBrowserLinks(NativeBrowserRecord* browser) {
  // The doubled backslash makes the script itself see a \n escape. A page without links answers
  // null, so the result is null too.
  const std::unique_ptr<std::string> answer =
      pageScript(browser, "links", "document.links.length ? Array.from(document.links, l => l.href).join('\\n') : null");
  if (answer == nullptr) return nullptr;
  MapHandle* list = nullptr;
  size_t begin = 0;
  // For "a\nb" the size is 3: begin 0 takes "a", begin 2 takes "b", and begin 4 ends the loop. The
  // last piece has no line end after it, so the end of the text closes it. Empty addresses are
  // skipped.
  while (begin <= answer->size()) {
    size_t end = answer->find('\n', begin);
    if (end == std::string::npos) end = answer->size();
    if (end > begin) appendString(&list, scriptStringFromStdString(answer->substr(begin, end - begin)));
    begin = end + 1;
  }
  return list;
}

void nativeBrowserLinkFirst(NativeBrowserRecord* browser) {
  focusLink(browser, "link_first", [](int32_t, int32_t) { return 0; });
}

void nativeBrowserLinkLast(NativeBrowserRecord* browser) {
  focusLink(browser, "link_last", [](int32_t, int32_t count) { return count - 1; });
}

void nativeBrowserLinkNext(NativeBrowserRecord* browser) {
  // Wraps at the end: with 5 links, 4 goes to 0. The -1 set by a navigation also goes to 0, as
  // does an index past a list that has since become shorter.
  focusLink(browser, "link_next", [](int32_t current, int32_t count) { return current + 1 >= count ? 0 : current + 1; });
}

void nativeBrowserLinkPrevious(NativeBrowserRecord* browser) {
  // Both 0 and the -1 after a navigation wrap to the last link: with 5 links they give 4, while 3
  // gives 2.
  focusLink(browser, "link_previous", [](int32_t current, int32_t count) { return (current < 1 ? count : current) - 1; });
}

// Replaces the selection with the text parsed as markup, not as plain characters. Without a
// selection range nothing happens; empty text just deletes what was selected.
void nativeBrowserPaste(NativeBrowserRecord* browser, ScriptString* html) {
  run(browser, "paste",
      "{ const s = getSelection(); if (s.rangeCount) { const r = s.getRangeAt(0); r.deleteContents(); "
      "r.insertNode(r.createContextualFragment(" +
          scriptLiteral(toUtf8OrEmpty(html)) + ")); } }");
}

// Gives the first selected range as markup. Its contents are cloned into a div that is never put
// into the document, so the page stays as it is. A bare caret or no selection gives null.
ScriptString* nativeBrowserCopy(NativeBrowserRecord* browser) {
  return text(browser, "copy",
              "{ const s = getSelection(); if (!s.rangeCount || s.isCollapsed) null; else { "
              "const d = document.createElement('div'); d.appendChild(s.getRangeAt(0).cloneContents()); d.innerHTML } }");
}

// Focuses the element at the point; where there is none, the element that has the focus loses it.
void nativeBrowserSetActive(NativeBrowserRecord* browser, int32_t x, int32_t y) {
  run(browser, "set_active",
      "{ const e = " + elementAt(x, y) + "; if (e) e.focus(); else if (document.activeElement) document.activeElement.blur(); }");
}

// Only the element hit counts, with no search through its parents: a point on an image inside a
// link gives null.
ScriptString* nativeBrowserLinkAt(NativeBrowserRecord* browser, int32_t x, int32_t y) {
  return text(browser, "link_at_position", "{ const e = " + elementAt(x, y) + "; e && e.tagName === 'A' ? e.href : null }");
}

}  // namespace quarix
