#pragma once
// IMAGE_BUFFER's natives between buffers. Each checks every buffer it
// takes for an output image (a missing one answers false before anything
// changes) and afterwards refreshes the size and stamp of all of them.

#include <cstdint>

#include "pictures/image_buffer_records.h"

namespace quarix {

bool imageBufferDiff(ImageBufferRecord* target, ImageBufferRecord* a, ImageBufferRecord* b);
bool imageBufferCopyChannel(ImageBufferRecord* target, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                            uint32_t destinationChannel, ImageBufferRecord* source, uint32_t sx, uint32_t sy,
                            uint32_t sourceChannel);
bool imageBufferCopyChannelWhole(ImageBufferRecord* target, uint32_t destinationChannel, ImageBufferRecord* source,
                                 uint32_t sourceChannel);
bool imageBufferGradientTint(ImageBufferRecord* target, ImageBufferRecord* source, uint32_t low, uint32_t high);
// Only between two three-byte pictures; otherwise logged and left alone.
// True in both cases.
bool imageBufferBlt(ImageBufferRecord* target, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                    ImageBufferRecord* source, uint32_t sx, uint32_t sy, uint32_t mode);
bool imageBufferDistort(ImageBufferRecord* target, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                        ImageBufferRecord* map, uint32_t scale, ImageBufferRecord* other);
bool imageBufferLerp(ImageBufferRecord* target, ImageBufferRecord* a, ImageBufferRecord* b, ImageBufferRecord* t);
bool imageBufferTransfer(ImageBufferRecord* target, ImageBufferRecord* source, uint32_t cx, uint32_t cy, float radius);
bool imageBufferNoiseBlocks(ImageBufferRecord* target, uint32_t columns, uint32_t rows, int32_t seed);
// With wrap, a dimple reaching an edge is repeated at the eight shifted
// positions, so that tiled copies join.
bool imageBufferDimple(ImageBufferRecord* target, uint32_t x, uint32_t y, float radius, uint32_t amount, bool wrap);

}  // namespace quarix
