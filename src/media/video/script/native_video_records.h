#pragma once
// The record of "native_video" as the code generator lays it out.

#include <cstddef>
#include <cstdint>

#include "scene/native_window.h"
#include "script/script_string.h"

namespace quarix {

struct NativeVideoRecord {
  NativeWindowRecord base;  // the player's window is "HWND"
  ScriptString* filename;   // "filename": setting it opens the movie
  void* media;              // "MEDIA": the NativeMediaCommon player, or null
  int32_t state;            // "state": 1 after play, 2 after stop
  float volume;             // "volume"
  bool looping;             // "looping"
};
static_assert(offsetof(NativeVideoRecord, filename) == 464);
static_assert(offsetof(NativeVideoRecord, looping) == 488);
static_assert(sizeof(NativeVideoRecord) == 496);

inline constexpr int32_t kNativeVideoPlaying = 1;
inline constexpr int32_t kNativeVideoStopped = 2;

}  // namespace quarix
