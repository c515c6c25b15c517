// Outside bytes into the tag, picture and protection readers: any bytes
// are read without a crash or a read past their end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media/audio/tags/asf_protection.h"
#include "media/audio/tags/audio_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)quarix::readAudioTagsFromBytes(bytes);
  (void)quarix::readAlbumArtFromBytes(bytes);
  (void)quarix::asfHeaderIsProtected(bytes);
  return 0;
}
