/*
 * Fills the table of web engine entry points, and runs the toolkit while a caller waits for an
 * asynchronous answer.
 */
#include "platform/linux/webkit_api.h"

#include <chrono>
#include <thread>

#include "platform/dynamic_library.h"
#include "platform/toolkit_loop.h"

namespace quarix::platform {

const WebKitApi& api() {
  return bindOnce<WebKitApi>("libwebkit2gtk-4.1.so.0", [](const DynamicLibrary& so, WebKitApi& table) {
    bool all = true;
// bind stands before all, so every entry is tried even after one has failed.
#define QUARIX_BIND_ENTRY(name) all = so.bind(#name, &table.name) && all;
    QUARIX_WEBKIT_ENTRIES(QUARIX_BIND_ENTRY)
#undef QUARIX_BIND_ENTRY
    return all;
  });
}

// done is a reference because it changes while the toolkit runs. It is tested before the clock, so
// an answer that arrives in the last round still counts.
bool pumpUntil(const bool& done, int32_t limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done) {
    if (std::chrono::steady_clock::now() >= end) return false;
    pumpToolkit(20);
    // The answer comes from the web process: give it the processor.
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace quarix::platform
