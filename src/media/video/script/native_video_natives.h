#pragma once
// The natives of "native_video": they check their receiver, call the
// window player and convert what it answers. Without a player the methods
// do nothing and answer 0.

#include <cstdint>

#include "media/video/script/native_video_records.h"

namespace quarix {

void nativeVideoInit(NativeVideoRecord* video);
// Stops and deletes the player, which takes its window with it.
void nativeVideoDestroy(NativeVideoRecord* video);
void nativeVideoOnSetFilename(NativeVideoRecord* video);
void nativeVideoOnSetVolume(NativeVideoRecord* video);
void nativeVideoOnSetLooping(NativeVideoRecord* video);

uint32_t nativeVideoLength(NativeVideoRecord* video);
void nativeVideoPlay(NativeVideoRecord* video);
void nativeVideoRewind(NativeVideoRecord* video);
void nativeVideoStop(NativeVideoRecord* video);
uint32_t nativeVideoTell(NativeVideoRecord* video);
void nativeVideoSeek(NativeVideoRecord* video, uint32_t milliseconds);

}  // namespace quarix
