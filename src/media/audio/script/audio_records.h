#pragma once
// The records of "audio" and "audio_3d" as the code generator lays them out.

#include <cstdint>

#include "scene/visobj_records.h"
#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

// The members "MEDIA" to "LAST_PRIORITY", shared by both classes.
struct AudioMembers {
  void* media;             // "MEDIA": the AudioCommon player, or null
  int32_t state;           // "state": 1 after play, 2 after stop, 5 after a failed load
  ScriptString* filename;  // "filename": setting it loads
  float bpm;               // "bpm"
  uint32_t channels;       // "channels"
  float frequency;         // "frequency"
  bool looping;            // "looping"
  float pan;               // "pan"
  float pitch;             // "pitch"
  float tempo;             // "tempo"
  float volume;            // "volume"
  float priority;          // "priority"
  uint32_t delay;          // "delay"
  bool lastLooping;        // "LAST_LOOPING": what the player was last sent
  float lastPan;           // "LAST_PAN"
  float lastPitch;         // "LAST_PITCH"
  float lastTempo;         // "LAST_TEMPO"
  float lastVolume;        // "LAST_VOLUME"
  float lastPriority;      // "LAST_PRIORITY"
};

struct AudioRecord {
  ObjectHeaderLayout header;
  AudioMembers audio;
  bool async;  // "async": open the next sound without blocking
};

struct Audio3dRecord {
  Visobj3dRecord base;
  AudioMembers audio;
};

}  // namespace quarix
