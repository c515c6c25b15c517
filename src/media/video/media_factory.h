#pragma once
// The texture player of a movie, chosen by the extension of its name
// (compared without regard to case): ".mov", ".m4v" and ".mp4" open the
// RGBA top-down player, ".avi" and ".wmv" the BGR bottom-up one; any other
// extension, or none, gives null without opening anything. The size is not
// used. A quiet open logs no failure.

#include <cstdint>
#include <string>

namespace quarix {

class MediaCommon;
class NativeMediaCommon;

MediaCommon* createMedia(const std::u16string& path, int32_t width, int32_t height, bool quiet = false);

// The window player of a movie, chosen by the extension as createMedia
// chooses; `owner` is told of the end of the media.
NativeMediaCommon* createNativeMedia(const std::u16string& path, void* owner);

// Whether createMedia would try to open the name.
bool isMovieName(const std::u16string& path);

}  // namespace quarix
