#pragma once
// IMAGE_BUFFER and image_source: a picture in memory that the image
// operations change in place. Every native that needs the output image and
// finds none sets `native` to (0, 0) and answers false; after a change it
// refreshes `native` and stamps UPDATED.

#include <cstdint>

#include "pictures/image_buffer_records.h"
#include "pictures/texture_records.h"

namespace quarix {

void initImageBuffer(ImageBufferRecord* buffer);
void initImageSource(ImageSourceRecord* source);
void destroyImageBuffer(ImageBufferRecord* buffer);

// Change callback of filename, max_width and max_height.
void imageSourceReload(ImageSourceRecord* source);
bool imageSourceToTexture(ImageSourceRecord* source, Texture2dRecord* texture);

bool imageBufferSepia(ImageBufferRecord* buffer);
bool imageBufferInvert(ImageBufferRecord* buffer);
bool imageBufferPosterize(ImageBufferRecord* buffer, int32_t levels);
bool imageBufferAutoColor(ImageBufferRecord* buffer);
bool imageBufferAutoContrast(ImageBufferRecord* buffer);
bool imageBufferMonochrome(ImageBufferRecord* buffer);
bool imageBufferTemperature(ImageBufferRecord* buffer, float amount);
bool imageBufferFastBlur(ImageBufferRecord* buffer, int32_t radius);
bool imageBufferRotate90(ImageBufferRecord* buffer, int32_t degrees);
bool imageBufferCrop(ImageBufferRecord* buffer, int32_t x, int32_t y, int32_t w, int32_t h);
bool imageBufferRedeye(ImageBufferRecord* buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t amount);
bool imageBufferSaveAs(ImageBufferRecord* buffer, ScriptString* fileName, float quality);
bool imageBufferBrightnessContrast(ImageBufferRecord* buffer, int32_t a, int32_t b, int32_t c, int32_t d,
                                   int32_t e);
bool imageBufferResize(ImageBufferRecord* buffer, int32_t width, int32_t height);
bool imageBufferResizeWith(ImageBufferRecord* buffer, int32_t width, int32_t height, int32_t mode);
bool imageBufferNoise(ImageBufferRecord* buffer, int32_t seed);
bool imageBufferCell(ImageBufferRecord* buffer, int32_t count, int32_t seed, int32_t flag);
// The cellular pattern again, under the name scripts knew it by before it
// was finished; it says so each time.
bool imageBufferVoronoi(ImageBufferRecord* buffer, uint32_t count, uint32_t seed, bool tile);
bool imageBufferPerlin(ImageBufferRecord* buffer, float a, float b, int32_t c, int32_t flag);
bool imageBufferNormalize(ImageBufferRecord* buffer, int32_t flag);
int32_t imageBufferSum(ImageBufferRecord* buffer);
bool imageBufferClamp(ImageBufferRecord* buffer, uint32_t low, uint32_t high);
bool imageBufferCutoff(ImageBufferRecord* buffer, uint32_t low, uint32_t high);
bool imageBufferFillRect(ImageBufferRecord* buffer, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t colour);
bool imageBufferFill(ImageBufferRecord* buffer, uint32_t colour);
bool imageBufferBrick(ImageBufferRecord* buffer, uint32_t rows, uint32_t columns, uint32_t mortar);
bool imageBufferReplaceColor(ImageBufferRecord* buffer, uint32_t from, uint32_t to);
bool imageBufferHorizontalBlur(ImageBufferRecord* buffer, uint32_t radius, bool wrap);
bool imageBufferPoints(ImageBufferRecord* buffer, uint32_t count, uint32_t seed);
bool imageBufferFlipVertical(ImageBufferRecord* buffer);
bool imageBufferFlipHorizontal(ImageBufferRecord* buffer);
bool imageBufferBrush(ImageBufferRecord* buffer, uint32_t x, uint32_t y, float radius, uint32_t value);
bool imageBufferStamp(ImageBufferRecord* buffer, int32_t x, int32_t y, ImageBufferRecord* source, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, int32_t mode);
bool imageBufferStampWhole(ImageBufferRecord* buffer, int32_t x, int32_t y, ImageBufferRecord* source,
                           int32_t mode);

}  // namespace quarix
