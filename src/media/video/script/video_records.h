#pragma once
// The records of "video" and "video_source" as the code generator lays
// them out.

#include <cstddef>
#include <cstdint>

#include "pictures/image_buffer_records.h"
#include "scene/visobj_records.h"
#include "script/script_string.h"

namespace quarix {

struct AtlasSlot;

struct VideoRecord {
  Visobj2dRecord base;
  ScriptString* filename;  // "filename": setting it opens the movie
  void* media;             // "MEDIA": the MediaCommon player, or null
  AtlasSlot* slot;         // "TEXTURE_CACHE_ENTRY": the frame's slot, or null
  uint32_t frameUpdated;   // "VIDEO_FRAME_UPDATED": the stamp of the last frame handed to the slot
  int32_t state;           // "state": 1 after play, 2 after stop
  float volume;            // "volume"
  bool looping;            // "looping"
};
static_assert(offsetof(VideoRecord, filename) == 424);
static_assert(sizeof(VideoRecord) == 464);

struct VideoSourceRecord {
  ImageBufferRecord base;
  void* media;             // "MEDIA"
  ScriptString* filename;  // "filename"
  int32_t state;           // "state"
  float volume;            // "volume"
  bool looping;            // "looping"
};
static_assert(offsetof(VideoSourceRecord, media) == 72);
static_assert(sizeof(VideoSourceRecord) == 104);

}  // namespace quarix
