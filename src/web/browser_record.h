#pragma once
// browser: a web page shown as a textured quad of the scene. The page lives
// off screen (platform/page_host.h); its pixels go into an atlas slot
// whenever they changed.

#include <cstddef>
#include <cstdint>

#include "script/script_string.h"
#include "scene/visobj_records.h"

namespace quarix {

struct AtlasSlot;
struct BrowserPage;

struct BrowserRecord {
  Visobj2dRecord base;
  ScriptString* agent;  // "agent": kept for scripts, unused here
  ScriptString* url;    // "url": setting it loads the address
  int32_t state;        // "state"
  ScriptString* status; // "status"
  BrowserPage* page;    // "TAB": owned
  AtlasSlot* slot;      // "TEXTURE_CACHE_ENTRY": owned
  Vec2 oldSize;         // "OLD_SIZE": the size the page and slot were made for
  bool hasFocus;        // "HAS_FOCUS"
};
static_assert(offsetof(BrowserRecord, agent) == 424);
static_assert(offsetof(BrowserRecord, page) == 456);
static_assert(offsetof(BrowserRecord, oldSize) == 472);
static_assert(sizeof(BrowserRecord) == 488);

void initBrowser(BrowserRecord* browser);
// Releases the page, the slot and the mesh components.
void destroyBrowser(BrowserRecord* browser);
// RENDER_CALLBACK: 0 draws the page, -1 draws nothing this frame.
int32_t renderBrowser(VisobjRecord* object);
void setBrowserUrl(BrowserRecord* browser);

void browserMouseDown(BrowserRecord* browser, int32_t x, int32_t y, int32_t buttons);
void browserMouseUp(BrowserRecord* browser, int32_t x, int32_t y, int32_t buttons);
void browserMouseMove(BrowserRecord* browser, int32_t x, int32_t y, int32_t buttons);
void browserKeyDown(BrowserRecord* browser, int32_t key, int32_t modifiers);
void browserKeyPress(BrowserRecord* browser, int32_t character, int32_t modifiers);
void browserStop(BrowserRecord* browser, int32_t, int32_t);
void browserNavigateForward(BrowserRecord* browser);
bool browserCanNavigate(BrowserRecord* browser);

}  // namespace quarix
