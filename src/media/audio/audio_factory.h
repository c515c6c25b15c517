#pragma once
// The choice of behaviour by a sound's name: ".m4a", ".m4b" and ".m4p" (in
// any case) get the MPEG-4 behaviour, every other name the streamed one.

#include <string>

#include "media/audio/audio_common.h"

namespace quarix {

bool isMpeg4AudioName(const std::u16string& name);
// A new player, or null when the sound cannot be opened.
AudioCommon* createAudio(const std::u16string& name, void* owner, bool is3d, bool nonBlocking);

}  // namespace quarix
