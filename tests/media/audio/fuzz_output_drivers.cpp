// Outside text into the readers of the sound library's configuration files
// and the kernel's card list: any text is answered without reading past
// its end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media/audio/output/output_drivers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)quarix::configurationNamesDrivers(text);
  (void)quarix::cardsTextListsCard(text);
  return 0;
}
