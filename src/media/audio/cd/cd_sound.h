#pragma once
// Audio CDs as sounds: a disc in a drive, named by a drive letter and a
// colon (D: the first drive the system lists, E: the second, ...), or a
// disc image named by its cue sheet. Each audio track is a sub-sound; the
// sound's tag CDDB_QUERY is the database query for the disc.

#include <memory>
#include <string>

#include "media/audio/decoding/audio_decoder.h"

namespace quarix {

// Exactly a letter and ':'.
bool isAudioCdName(const std::u16string& name);
// A disk file whose name ends in ".cue", in any case.
bool isCueSheetName(const std::u16string& name);

// Null with the reason in `error`.
std::unique_ptr<AudioDecoder> openCdDrive(const std::u16string& name, int outputChannels, std::string& error);
std::unique_ptr<AudioDecoder> openCdImage(const std::string& cuePath, int outputChannels, std::string& error);

}  // namespace quarix
