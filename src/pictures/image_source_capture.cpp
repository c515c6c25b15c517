// image_source's captures: the desktop or another window, read through the
// display's ScreenCapture service into the buffer's output image.
#include "pictures/image_source_capture.h"

#include <cstring>

#include "images/image.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "window/screen_capture.h"

namespace quarix {
namespace {

// Every capture starts by dropping the current output.
bool takeCapture(ImageSourceRecord* source, bool (*capture)(ScreenCapture&, CapturedPixels&, const void*),
                 const void* context) {
  // The common path of all captures. The function passed in fills pixels, and context carries its
  // arguments untyped; it is used only during this call, so callers can point it at their locals.
  if (source == nullptr) return false;
  ImageBufferRecord& buffer = source->base;
  // From here on, each failure leaves the buffer empty with native at (0, 0), while UPDATED keeps
  // its old value.
  delete buffer.imageOut;
  buffer.imageOut = nullptr;
  buffer.native = {0.0f, 0.0f};
  ScreenCapture* screen = services().find<ScreenCapture>();
  CapturedPixels pixels;
  // The order matters: the service is tested before it is dereferenced, and the size is looked at
  // only once the capture has filled it in.
  if (screen == nullptr || !capture(*screen, pixels, context) || pixels.width <= 0 || pixels.height <= 0) return false;
  Image* image = newImage(kImageRgba, pixels.width, pixels.height);
  // An image object can come back without pixel memory. Deleting it covers both cases, as deleting
  // null does nothing.
  if (image == nullptr || image->pixels == nullptr) {
    delete image;
    return false;
  }
  std::memcpy(image->pixels, pixels.rgba.data(), pixels.rgba.size());
  // The buffer becomes the owner only after the pixels are in place. Size and stamp then follow
  // the same rule as after an edit in place.
  buffer.imageOut = image;
  buffer.native = {static_cast<float>(image->width), static_cast<float>(image->height)};
  buffer.updated = currentMilliseconds() + 1;
  return true;
}

// Bundles the arguments of a window capture, since takeCapture passes a single pointer.
struct WindowQuery {
  std::u16string windowClass;
  std::u16string title;
  CaptureRect rect;
};

bool captureDesktopArea(ScreenCapture& screen, CapturedPixels& pixels, const void* context) {
  // The cast relies on the caller having passed a CaptureRect; the compiler cannot check this
  // pairing of function and context.
  return screen.captureDesktop(*static_cast<const CaptureRect*>(context), pixels);
}

bool captureNamedWindow(ScreenCapture& screen, CapturedPixels& pixels, const void* context) {
  const auto& query = *static_cast<const WindowQuery*>(context);
  return screen.captureWindow(query.windowClass, query.title, query.rect, pixels);
}

bool fromWindow(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title, CaptureRect rect) {
  // Holds its own converted strings and lives until takeCapture has returned.
  const WindowQuery query{toWideOrEmpty(windowClass), toWideOrEmpty(title), rect};
  return takeCapture(source, captureNamedWindow, &query);
}

// Pixels read already (a page's).
bool copyPixels(ScreenCapture&, CapturedPixels& pixels, const void* context) {
  // The context is const, so the pixels are copied, not moved. takeCapture still looks for the
  // ScreenCapture service first, so a page is stored only when that service exists too.
  pixels = *static_cast<const CapturedPixels*>(context);
  return true;
}

// An empty rectangle: the output still goes.
bool captureNothing(ScreenCapture&, CapturedPixels&, const void*) { return false; }

void warnDeprecated() {
  logPrintf(kLogWarning, "image_source.from_native_window() deprecated, use image_source.from_hwnd() instead.");
}

}  // namespace

bool imageSourceFromDesktop(ImageSourceRecord* source) {
  // A default CaptureRect stands for the whole area; fromWindow gets the same from the empty
  // braces in imageSourceFromHwnd.
  const CaptureRect whole;
  return takeCapture(source, captureDesktopArea, &whole);
}

bool imageSourceFromDesktopRect(ImageSourceRecord* source, int32_t x, int32_t y, int32_t w, int32_t h) {
  const CaptureRect rect{x, y, w, h};
  // Returning false directly would keep the old picture. Going through captureNothing drops it as
  // any failed capture does, for example with w = 0.
  if (w <= 0 || h <= 0) return takeCapture(source, captureNothing, nullptr);
  return takeCapture(source, captureDesktopArea, &rect);
}

bool imageSourceFromHwnd(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title) {
  return fromWindow(source, windowClass, title, {});
}

bool imageSourceFromHwndRect(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title, int32_t x,
                             int32_t y, int32_t w, int32_t h) {
  // Tested before the names are converted, so no window is looked for.
  if (w <= 0 || h <= 0) return takeCapture(source, captureNothing, nullptr);
  return fromWindow(source, windowClass, title, {x, y, w, h});
}

bool imageSourceFromNativeWindowNamed(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title) {
  // Logged on each call, whether or not the capture succeeds.
  warnDeprecated();
  return imageSourceFromHwnd(source, windowClass, title);
}

bool imageSourceFromNativeWindowNamedRect(ImageSourceRecord* source, ScriptString* windowClass, ScriptString* title,
                                          int32_t x, int32_t y, int32_t w, int32_t h) {
  warnDeprecated();
  return imageSourceFromHwndRect(source, windowClass, title, x, y, w, h);
}

bool imageSourceFromNativeBrowser(ImageSourceRecord* source, void* browser) {
  // Checked here as well as in takeCapture, because reading the page can move the object's window
  // and should not happen with no source to fill.
  if (source == nullptr) return false;
  NativeBrowserPixels* page = services().find<NativeBrowserPixels>();
  if (page == nullptr || browser == nullptr) return takeCapture(source, captureNothing, nullptr);
  CapturedPixels pixels;
  // The page is read before the old output goes, but a failed read still drops it.
  if (!page->read(browser, pixels.rgba, pixels.width, pixels.height)) return takeCapture(source, captureNothing, nullptr);
  // The pixels pass through takeCapture so that the size check, allocation and stamp are the same
  // as for a window.
  return takeCapture(source, copyPixels, &pixels);
}

}  // namespace quarix
