#pragma once
// display_2d: a visobj_2d showing an image buffer's output through a slot of
// the shared atlas, uploaded again whenever the buffer's stamp moves.

#include <cstddef>
#include <cstdint>

#include "pictures/image_buffer_records.h"
#include "scene/visobj_records.h"

namespace quarix {

struct AtlasSlot;

struct Display2dRecord {
  Visobj2dRecord base;
  ImageBufferRecord* imageIn;  // "image_in"
  AtlasSlot* slot;             // "TEXTURE_CACHE_ENTRY": owned
  uint32_t updated;            // "UPDATED": the buffer's stamp at the last upload
};
static_assert(offsetof(Display2dRecord, imageIn) == 424);
static_assert(sizeof(Display2dRecord) == 448);

// What a buffer's UPDATE_CALLBACK is: it recomputes the output from PARAM.
using ImageBufferUpdate = void (*)(void* param);

void initDisplay2d(Display2dRecord* display);
// Frees the slot and the mesh components.
void destroyDisplay2d(Display2dRecord* display);
// RENDER_CALLBACK: 0 draws, -1 draws nothing.
int32_t updateDisplay2d(VisobjRecord* object);

}  // namespace quarix
