#pragma once
// The page calls whose answer the web engine gives later: each starts the
// call, then runs the toolkit until the answer came or the time ran out.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/webkit_api.h"
#include "platform/page_host.h"

namespace quarix::platform {

ScriptAnswer evaluateInPage(WebKitWebView* view, const std::string& source, int32_t limitMs);
// The visible part of the page as RGBA rows, top first, opaque.
bool snapshotPage(WebKitWebView* view, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);
// An empty `pdfPath`: the dialog (prompt; over `window` when one is given)
// or the default printer.
bool printPage(WebKitWebView* view, GtkWidget* window, bool prompt, const std::string& pdfPath, std::string& why);
// Whether the print systems name a default printer (waits while they list
// their printers).
bool hasDefaultPrinter();
bool clearWebCache(WebKitWebContext* context, std::string& why);

// Cairo's native-endian ARGB words into RGBA bytes, alpha made opaque.
void argbToRgba(const uint8_t* data, int stride, int32_t width, int32_t height, std::vector<uint8_t>& rgba);

}  // namespace quarix::platform
