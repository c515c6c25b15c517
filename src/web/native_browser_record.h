#pragma once
// native_browser: a web page in a child window of the engine's window,
// placed and shown by the render walk as every NATIVE_WINDOW is. The page
// (platform/page_host.h) fills the child window.

#include <cstddef>
#include <cstdint>

#include "objects/core/map_support.h"
#include "scene/native_window.h"
#include "script/script_string.h"

namespace quarix {

struct NativeBrowserPage;

struct NativeBrowserRecord {
  NativeWindowRecord base;
  ScriptString* agent;      // "agent": kept for scripts, unused here
  ScriptString* url;        // "url": setting it navigates; after each navigation, the page's address
  int32_t state;            // "state"
  ScriptString* status;     // "status"
  void* oldPageProcedure;   // "OLD_IE_WNDPROC": no window procedure exists here; stays null
  NativeBrowserPage* page;  // "TAB": owned
  bool allowTouch;          // "allow_touch"
  bool allowMouse;          // "allow_mouse"
  int32_t currentLink;      // "current_link": -1 after each navigation
  int32_t marginTop;        // "margin_top"
  int32_t marginBottom;     // "margin_bottom"
  bool useGestures;         // "use_gestures"
  bool tipVisible;          // "tip_visible"
  int32_t tipDefaultMode;   // "tip_default_mode"
  Vec2 tipSize;             // "tip_size": tip_width, tip_height
  Vec2 tipPosition;         // "tip_position": tip_x, tip_y
};
static_assert(offsetof(NativeBrowserRecord, agent) == 464);
static_assert(offsetof(NativeBrowserRecord, page) == 504);
static_assert(offsetof(NativeBrowserRecord, currentLink) == 516);
static_assert(offsetof(NativeBrowserRecord, tipSize) == 536);
static_assert(sizeof(NativeBrowserRecord) == 552);

void initNativeBrowser(NativeBrowserRecord* browser);
void destroyNativeBrowser(NativeBrowserRecord* browser);
void setNativeBrowserUrl(NativeBrowserRecord* browser);
// The on-set natives of the touch and text-panel members: stored only.
void nativeBrowserKeepSetting(NativeBrowserRecord* browser);

// Navigation and history.
void nativeBrowserHtml(NativeBrowserRecord* browser, ScriptString* text);
void nativeBrowserStop(NativeBrowserRecord* browser);
void nativeBrowserForward(NativeBrowserRecord* browser);
void nativeBrowserBack(NativeBrowserRecord* browser);
bool nativeBrowserCanGoForward(NativeBrowserRecord* browser);
bool nativeBrowserCanGoBack(NativeBrowserRecord* browser);
void nativeBrowserRefresh(NativeBrowserRecord* browser);
MapHandle* nativeBrowserHistory(NativeBrowserRecord* browser);
void nativeBrowserHome(NativeBrowserRecord* browser);
void nativeBrowserSearch(NativeBrowserRecord* browser);
bool nativeBrowserClearCache(NativeBrowserRecord* browser);
bool nativeBrowserClearHistory(NativeBrowserRecord* browser);

// Input.
void nativeBrowserMouseDown(NativeBrowserRecord* browser, int32_t x, int32_t y, int32_t buttons);
void nativeBrowserMouseUp(NativeBrowserRecord* browser, int32_t x, int32_t y, int32_t buttons);
void nativeBrowserMouseMove(NativeBrowserRecord* browser, int32_t x, int32_t y, int32_t buttons);
void nativeBrowserReset(NativeBrowserRecord* browser);
void nativeBrowserKeyPress(NativeBrowserRecord* browser, int32_t key, int32_t flags);
void nativeBrowserTypeCharacter(NativeBrowserRecord* browser, int32_t character);
void nativeBrowserSetFocus(NativeBrowserRecord* browser);
void nativeBrowserClearFocus(NativeBrowserRecord* browser);

// Printing.
void nativeBrowserPrintStart(NativeBrowserRecord* browser, bool prompt);
void nativeBrowserPrintCancel(NativeBrowserRecord* browser);
void nativeBrowserPrintDialog(NativeBrowserRecord* browser);

// The page's view and content (native_browser_page.cpp).
void nativeBrowserZoom(NativeBrowserRecord* browser, int32_t percent);
void nativeBrowserPan(NativeBrowserRecord* browser, int32_t x, int32_t y);
int32_t nativeBrowserScrollX(NativeBrowserRecord* browser);
int32_t nativeBrowserScrollY(NativeBrowserRecord* browser);
int32_t nativeBrowserScrollWidth(NativeBrowserRecord* browser);
int32_t nativeBrowserScrollHeight(NativeBrowserRecord* browser);
ScriptString* nativeBrowserInnerHtmlAt(NativeBrowserRecord* browser, int32_t x, int32_t y);
Vec2* nativeBrowserPositionAt(NativeBrowserRecord* browser, int32_t x, int32_t y);
Vec2* nativeBrowserSizeAt(NativeBrowserRecord* browser, int32_t x, int32_t y);
void nativeBrowserScrollIntoViewAt(NativeBrowserRecord* browser, int32_t x, int32_t y);
void nativeBrowserHasScrollBars(NativeBrowserRecord* browser, bool shown);
void nativeBrowserScroll(NativeBrowserRecord* browser, int32_t x, int32_t y);
void nativeBrowserScrollBy(NativeBrowserRecord* browser, int32_t dx, int32_t dy);
void nativeBrowserFind(NativeBrowserRecord* browser, ScriptString* text);
MapHandle* nativeBrowserLinks(NativeBrowserRecord* browser);
void nativeBrowserLinkFirst(NativeBrowserRecord* browser);
void nativeBrowserLinkLast(NativeBrowserRecord* browser);
void nativeBrowserLinkNext(NativeBrowserRecord* browser);
void nativeBrowserLinkPrevious(NativeBrowserRecord* browser);
void nativeBrowserPaste(NativeBrowserRecord* browser, ScriptString* text);
ScriptString* nativeBrowserCopy(NativeBrowserRecord* browser);
void nativeBrowserSetActive(NativeBrowserRecord* browser, int32_t x, int32_t y);
ScriptString* nativeBrowserLinkAt(NativeBrowserRecord* browser, int32_t x, int32_t y);

}  // namespace quarix
