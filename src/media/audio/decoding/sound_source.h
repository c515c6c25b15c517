#pragma once
// Finds a sound's bytes by its name, in this order: a resource of a mounted
// package, an address (downloaded through the file cache), a disk file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/audio/decoding/audio_decoder.h"

namespace quarix {

// The bytes behind a name: those of a package resource or a download, or
// a disk file's path for the decoder to read.
struct FoundMedia {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  std::string path;
};

// Looks in that order; false with the reason in `error` (no name, a
// download that failed). A disk file is not opened here. May block.
bool findMedia(const std::u16string& name, FoundMedia& found, std::string& error);

// Null with the reason in `error`. May block (a download): an open that
// must not runs on a thread of its own.
std::unique_ptr<AudioDecoder> openSound(const std::u16string& name, int outputChannels, std::string& error);

}  // namespace quarix
