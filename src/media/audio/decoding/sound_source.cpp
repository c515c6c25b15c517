#include "media/audio/decoding/sound_source.h"

#include <vector>

#include "assets/file_cache.h"
#include "assets/package.h"
#include "support/text_encoding.h"
#include "support/url.h"

namespace quarix {

std::unique_ptr<AudioDecoder> openSound(const std::u16string& name, int outputChannels, std::string& error) {
  if (name.empty()) {
    error = "no name";
    return nullptr;
  }
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  int64_t stamp = 0;
  if (findPackageResource(name, *bytes, stamp) == 0) return AudioDecoder::openMemory(std::move(bytes), outputChannels, error);
  if (isUrl(name)) {
    FileCachePointer entry = getOrCreateFileEntry(name);
    if (!entry || !entry->load() || entry->data() == nullptr) {
      error = "the download failed";
      return nullptr;
    }
    bytes->assign(entry->data(), entry->data() + entry->size());
    return AudioDecoder::openMemory(std::move(bytes), outputChannels, error);
  }
  return AudioDecoder::openFile(wideStringToUtf8(name), outputChannels, error);
}

}  // namespace quarix
