// Outside text into the playlist reader: any text gives a list of entries
// without reading past its end, in each form and by each name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media/audio/decoding/playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)quarix::playlistKind("list.m3u", text);
  for (quarix::PlaylistKind kind : {quarix::PlaylistKind::kM3u, quarix::PlaylistKind::kPls, quarix::PlaylistKind::kAsx}) {
    for (const std::string& entry : quarix::playlistEntries(kind, text)) (void)quarix::resolvePlaylistEntry("dir/list", entry);
  }
  return 0;
}
