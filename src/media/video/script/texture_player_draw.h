#pragma once
// What "video" and "webcam" share: the draw routine that shows the
// player's newest frame through an atlas slot, and the release of a
// player and of a slot. Window thread.

#include <cstdint>

#include "scene/visobj_records.h"

namespace quarix {

class MediaCommon;
struct AtlasSlot;

// The parts of an object's record the draw routine works on.
struct TexturePlayerParts {
  Visobj2dRecord* object = nullptr;
  void** media = nullptr;          // "MEDIA"
  AtlasSlot** slot = nullptr;      // "TEXTURE_CACHE_ENTRY"
  uint32_t* frameUpdated = nullptr;  // "VIDEO_FRAME_UPDATED" / "WEBCAM_FRAME_UPDATED"
  bool clearsAdditiveColor = false;  // the video's material also drops additive colour
  // Opens the player as the source's setter does; asked again at a later
  // draw while none can be made.
  void (*open)(void* record, bool quiet) = nullptr;
};

// The RENDER_CALLBACK body: 0 when the frame is to be drawn, -1 when there
// is nothing to draw (no player, no frame yet, no slot).
int32_t drawTexturePlayer(const TexturePlayerParts& parts);

// Calls the player's stop, deletes it and clears MEDIA.
void releaseTexturePlayer(void** media);
// Frees the slot and clears it.
void releaseTextureSlot(AtlasSlot** slot);

// Opens that failed. A draw tries again to open a source for its object at
// most once a second, and quietly (the failure was logged when it was
// first met), so that a source that keeps failing costs the loop nothing
// and fills no log. An open that succeeds, or the object's end, forgets it.
void noteOpenFailed(const void* record);
// Whether a draw may try now; `quiet` when an open failed before.
bool openRetryAllowed(const void* record, bool& quiet);
void forgetOpenFailures(const void* record);

// The player's on_complete, posted to the object.
void postMediaComplete(void* record);

}  // namespace quarix
