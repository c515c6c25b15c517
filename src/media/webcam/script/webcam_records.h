#pragma once
// The records of "webcam" and "webcam_source" as the code generator lays
// them out.

#include <cstddef>
#include <cstdint>

#include "pictures/image_buffer_records.h"
#include "scene/visobj_records.h"

namespace quarix {

struct AtlasSlot;

struct WebcamRecord {
  Visobj2dRecord base;
  int32_t index;          // "index": setting it opens the device at that place of the list
  void* media;            // "MEDIA": the WebcamPlayer, or null
  AtlasSlot* slot;        // "TEXTURE_CACHE_ENTRY": the frame's slot, or null
  uint32_t frameUpdated;  // "WEBCAM_FRAME_UPDATED": the stamp of the last frame handed to the slot
  int32_t state;          // "state": 1 after play, 2 after stop
  float volume;           // "volume": kept, a camera has no sound
};
static_assert(offsetof(WebcamRecord, index) == 424);
static_assert(sizeof(WebcamRecord) == 464);

struct WebcamSourceRecord {
  ImageBufferRecord base;
  void* media;    // "MEDIA"
  int32_t index;  // "index"
  int32_t state;  // "state"
  float volume;   // "volume"
};
static_assert(offsetof(WebcamSourceRecord, media) == 72);
static_assert(sizeof(WebcamSourceRecord) == 96);

}  // namespace quarix
