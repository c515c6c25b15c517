/*
 * Turns a name into an open decoder, following playlists on the way. findMedia() settles where the
 * bytes are, and openSound() reads a short head to tell a sound from a playlist; a playlist's
 * first entry becomes the next name, and the loop starts again. Set `bytes` mean the content is in
 * memory, null ones mean `path` counts.
 */
#include "media/audio/decoding/sound_source.h"

#include <unistd.h>

#include <fstream>
#include <vector>

#include "assets/file_cache.h"
#include "assets/package.h"
#include "media/audio/decoding/playlist.h"
#include "support/log.h"
#include "support/text_encoding.h"
#include "support/url.h"

namespace quarix {
namespace {

// A playlist that lists itself, or lists a list of lists without end,
// stops here.
constexpr int kMostNesting = 8;
constexpr size_t kHeadBytes = 512;
constexpr size_t kMostPlaylistBytes = 1 << 20;

using Found = FoundMedia;

}  // namespace

bool findMedia(const std::u16string& name, FoundMedia& found, std::string& error) {
  if (name.empty()) {
    error = "no name";
    return false;
  }
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  int64_t stamp = 0;
  if (findPackageResource(name, *bytes, stamp) == 0) {
    found.bytes = std::move(bytes);
    return true;
  }
  if (isUrl(name)) {
    FileCachePointer entry = getOrCreateFileEntry(name);
    if (!entry || !entry->load() || entry->data() == nullptr) {
      error = "the download failed";
      return false;
    }
    // Copied out, so the sound does not depend on the cache entry once this returns.
    bytes->assign(entry->data(), entry->data() + entry->size());
    found.bytes = std::move(bytes);
    return true;
  }
  found.path = wideStringToUtf8(name);
  return true;
}

namespace {

// Up to `limit` bytes from the start.
std::string headOf(const Found& found, size_t limit) {
  if (found.bytes) return std::string(found.bytes->begin(), found.bytes->begin() + static_cast<ptrdiff_t>(std::min(limit, found.bytes->size())));
  std::ifstream file(found.path, std::ios::binary);
  std::string head(limit, '\0');
  file.read(head.data(), static_cast<std::streamsize>(limit));
  // A short file sets the fail bit, and gcount() then gives the true length; a file that did not
  // open gives an empty head.
  head.resize(file ? limit : static_cast<size_t>(std::max<std::streamsize>(0, file.gcount())));
  return head;
}

}  // namespace

std::unique_ptr<AudioDecoder> openSound(const std::u16string& name, int outputChannels, std::string& error) {
  std::u16string current = name;
  for (int depth = 0;; ++depth) {
    // Fresh each round: findMedia() leaves `bytes` alone for a disk file, so an earlier playlist's
    // bytes would be taken for the sound.
    Found found;
    if (!findMedia(current, found, error)) return nullptr;
    const std::string utf8Name = wideStringToUtf8(current);
    // A file that cannot be read is reported by the decoder.
    if (!found.bytes && access(found.path.c_str(), R_OK) != 0) return AudioDecoder::openFile(found.path, outputChannels, error);
    const PlaylistKind kind = playlistKind(utf8Name, headOf(found, kHeadBytes));
    if (kind == PlaylistKind::kNone) {
      if (found.bytes) return AudioDecoder::openMemory(std::move(found.bytes), outputChannels, error);
      return AudioDecoder::openFile(found.path, outputChannels, error);
    }
    // Depth counts from 0, so eight playlists are followed and a ninth fails; a sound at depth 8
    // still opens.
    if (depth == kMostNesting) {
      error = "playlists nest more than 8 deep";
      return nullptr;
    }
    const std::vector<std::string> entries = playlistEntries(kind, headOf(found, kMostPlaylistBytes));
    if (entries.empty()) {
      error = "the playlist lists no sound";
      return nullptr;
    }
    // The first entry is played; one that is a playlist is followed.
    logPrintf(19, "Playlist contains '%s'.", entries.front().c_str());
    // Relative to the playlist just read, not to the name first asked for.
    current = utf8StringToWide(resolvePlaylistEntry(utf8Name, entries.front()));
  }
}

}  // namespace quarix
