#pragma once
// What the texture classes do to their records: initialisers, loading a
// picture file into a texture_2d's own page, reading its pixels back and
// saving them.

#include <cstdint>

#include "pictures/texture_records.h"

namespace quarix {

// The constructors keep the object header the runtime has written.
void initTextureObject(TextureRecord* texture);
void initTexture1d(Texture1dRecord* texture);
void initTexture2d(Texture2dRecord* texture);
void initTexture3d(Texture3dRecord* texture);
void initThumbnail(ThumbnailRecord* thumbnail);
// The "aS" operator: every member and the name of the source's header. The
// target keeps its own class and layer, which say how big the record is and
// where it lives: a plain record taking a texture_2d's class would be read
// past its end as one.
void assignTextureRecord(TextureRecord* target, const TextureRecord* source);
// Frees the page, if one is held.
void releaseTexture2d(Texture2dRecord* texture);

// Change callback of texture_2d's "filename": the old page goes; the file
// is read and decoded now into a dedicated page of its own size. A file
// that cannot be read or decoded leaves the texture untextured.
void loadTexture2d(Texture2dRecord* texture);

// One pixel as a colour 0xRRGGBBFF; rows count from the bottom, as the
// texture stores them. 0 without a page or for a point outside it (logged).
uint32_t texture2dGetColor(Texture2dRecord* texture, int32_t x, int32_t y);
// The whole content, or a rectangle of it at quality 1 (y from the top, as
// the image operations count).
bool texture2dSaveAs(Texture2dRecord* texture, ScriptString* fileName, float quality);
bool texture2dSaveRectAs(Texture2dRecord* texture, ScriptString* fileName, int32_t x, int32_t y, int32_t width,
                         int32_t height);

// Uploads a rectangle into the record's texture when the sizes agree; a
// different size is logged and left alone.
void updateTextureFromPixels(TextureRecord* texture, const void* pixels, int32_t x, int32_t y, int32_t width,
                             int32_t height);

}  // namespace quarix
