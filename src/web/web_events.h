#pragma once
// How a native_browser tells its script object what its page did: the
// runtime host installs a poster in the service registry; without one (unit
// tests, tools) nothing is posted. Each event is aimed at the object and
// queued in the layer of its record header.

#include <cstdint>
#include <string_view>

namespace quarix {

enum class WebEvent : uint8_t {
  statusChange,     // text
  stateChange,      // none
  progress,         // done, total
  titleChange,      // text
  complete,         // none
  secure,           // none
  unsecure,         // none
  error,            // text
  externalUrlOpen,  // text
  scroll,           // none
};

class WebEventPoster {
public:
  virtual ~WebEventPoster() = default;
  virtual void post(void* object, WebEvent event, std::string_view text, int32_t done, int32_t total) = 0;
};

}  // namespace quarix
