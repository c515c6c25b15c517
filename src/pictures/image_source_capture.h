#pragma once
// image_source's captures of the desktop and of other windows. Each drops
// the current output first; false (with no output) when nothing was read.
// A rectangle with a side of 0 or less reads nothing.

#include <cstdint>

#include "pictures/image_buffer_records.h"

namespace quarix {

bool imageSourceFromDesktop(ImageSourceRecord* source);
bool imageSourceFromDesktopRect(ImageSourceRecord* source, int32_t x, int32_t y, int32_t w, int32_t h);
bool imageSourceFromHwnd(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title);
bool imageSourceFromHwndRect(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title, int32_t x,
                             int32_t y, int32_t w, int32_t h);
// The old names: logged as deprecated, then as from_hwnd.
bool imageSourceFromNativeWindowNamed(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title);
bool imageSourceFromNativeWindowNamedRect(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title,
                                          int32_t x, int32_t y, int32_t w, int32_t h);
// A browser object's page; false (the output dropped) while the engine
// embeds no browser.
bool imageSourceFromNativeBrowser(ImageSourceRecord* source, void* browser);

}  // namespace quarix
