#pragma once
// The records of "flash" (a movie drawn as a textured quad) and
// "native_flash" (a movie in a child window), members in declaration order.

#include <cstddef>
#include <cstdint>

#include "scene/native_window.h"
#include "scene/visobj_records.h"
#include "script/script_string.h"

namespace quarix {

struct AtlasSlot;

// The members the two classes share, in the same order in both (then
// "volume", which the struct leaves out so that its padding does not move
// the members after it).
struct FlashMovieMembers {
  ScriptString* filename;               // "filename"
  ScriptString* installedFlashVersion;  // "installed_flash_version": null without a player
  bool transparentAvailable;            // "is_transparent_available"
  bool flashInstalled;                  // "is_flash_installed"
  int32_t state;                        // "state": 1 after "play", 2 after "stop"
};
static_assert(sizeof(FlashMovieMembers) == 24);

struct FlashRecord {
  Visobj2dRecord base;
  FlashMovieMembers movie;
  float volume;        // "volume": has no effect
  void* playerWindow;  // "G_HWNDFLASHPLAYERCONTROL"
  AtlasSlot* slot;     // "TEXTURE_CACHE_ENTRY"
};
static_assert(offsetof(FlashRecord, movie) == 424);
static_assert(offsetof(FlashRecord, playerWindow) == 456);
static_assert(sizeof(FlashRecord) == 472);

struct NativeFlashRecord {
  NativeWindowRecord base;  // the player window is "HWND"
  FlashMovieMembers movie;
  float volume;
  bool cursor;  // "cursor"
};
static_assert(offsetof(NativeFlashRecord, movie) == 464);
static_assert(offsetof(NativeFlashRecord, cursor) == 492);
static_assert(sizeof(NativeFlashRecord) == 496);

inline constexpr int32_t kFlashPlaying = 1;
inline constexpr int32_t kFlashStopped = 2;

}  // namespace quarix
