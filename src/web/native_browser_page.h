#pragma once
// What a native_browser's "TAB" holds, shared by its natives.

#include <memory>
#include <string>

#include "platform/page_host.h"
#include "web/native_browser_record.h"

namespace quarix {

struct NativeBrowserPage {
  std::unique_ptr<platform::PageHost> host;
  int32_t zoomPercent = 100;
  bool hasScrollBars = true;
};

// The page of a browser whose page was made; null otherwise.
platform::PageHost* pageOf(const NativeBrowserRecord* browser);

// Runs a script of the page's own operations; null when there is no page,
// the script failed or gave nothing (each logged with `call`).
std::unique_ptr<std::string> pageScript(NativeBrowserRecord* browser, const char* call, const std::string& source);

// The text as a script string literal.
std::string scriptLiteral(const std::string& text);

}  // namespace quarix
