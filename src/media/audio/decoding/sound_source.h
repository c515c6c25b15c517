#pragma once
// Finds a sound by its name, in this order: an audio CD by its drive letter,
// a resource of a mounted package, an address (downloaded through the file
// cache), a disk file (a cue sheet opens the disc image it names).

#include <memory>
#include <string>

#include "media/audio/decoding/audio_decoder.h"

namespace quarix {

// Null with the reason in `error`. May block (a download): an open that
// must not runs on a thread of its own.
std::unique_ptr<AudioDecoder> openSound(const std::u16string& name, int outputChannels, std::string& error);

}  // namespace quarix
