#pragma once
// image_source's captures of the desktop and of other windows. Each drops
// the current output first; false (with no output) when nothing was read.
// A rectangle with a side of 0 or less reads nothing.

#include <cstdint>
#include <vector>

#include "pictures/image_buffer_records.h"

namespace quarix {

// The pixels of a native_browser object's page, installed in the service
// registry by the web classes; without it no page can be read.
class NativeBrowserPixels {
public:
  virtual ~NativeBrowserPixels() = default;
  // Places the object's window at its position and size, then reads the
  // page as RGBA rows of that size, top first; false when `object` is no
  // native_browser or its page has nothing to show.
  virtual bool read(void* object, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) = 0;
};

bool imageSourceFromDesktop(ImageSourceRecord* source);
bool imageSourceFromDesktopRect(ImageSourceRecord* source, int32_t x, int32_t y, int32_t w, int32_t h);
bool imageSourceFromHwnd(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title);
bool imageSourceFromHwndRect(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title, int32_t x,
                             int32_t y, int32_t w, int32_t h);
// The old names: logged as deprecated, then as from_hwnd.
bool imageSourceFromNativeWindowNamed(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title);
bool imageSourceFromNativeWindowNamedRect(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title,
                                          int32_t x, int32_t y, int32_t w, int32_t h);
// A native_browser object's page; false (the output dropped) when the
// object is none or its page cannot be read.
bool imageSourceFromNativeBrowser(ImageSourceRecord* source, void* browser);

}  // namespace quarix
