#pragma once
// effect_colorize: an image buffer whose output is a false-colour copy of
// another buffer's output, recomputed whenever a consumer asks it to update.

#include <cstddef>

#include "pictures/image_buffer_records.h"

namespace quarix {

struct EffectColorizeRecord {
  ImageBufferRecord base;
  ImageBufferRecord* imageIn;  // "image_in"
};
static_assert(offsetof(EffectColorizeRecord, imageIn) == 72);
static_assert(sizeof(EffectColorizeRecord) == 80);

void initEffectColorize(EffectColorizeRecord* colorize);
// UPDATE_CALLBACK of effect_colorize; `param` is the object itself.
void colorizeUpdate(void* param);

}  // namespace quarix
