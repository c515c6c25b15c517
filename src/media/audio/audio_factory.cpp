/*
 * Picks a player's behaviour from the extension in the sound's name alone and leaves opening the
 * sound to AudioPlayer::create.
 */
#include "media/audio/audio_factory.h"

#include "media/audio/audio_player.h"
#include "support/paths.h"

namespace quarix {

bool isMpeg4AudioName(const std::u16string& name) {
  const char16_t* extension = fileExtension(name);
  // A name without an extension gets the streamed behaviour.
  if (extension == nullptr) return false;
  std::u16string lower(extension);
  for (char16_t& c : lower) {
    // Folds ASCII letters only, so ".M4A" matches.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower == u".m4a" || lower == u".m4b" || lower == u".m4p";
}

AudioCommon* createAudio(const std::u16string& name, void* owner, bool is3d, bool nonBlocking) {
  const AudioBehaviour behaviour = isMpeg4AudioName(name) ? AudioBehaviour::kMpeg4 : AudioBehaviour::kStreamed;
  return AudioPlayer::create(name, owner, is3d, nonBlocking, behaviour);
}

}  // namespace quarix
