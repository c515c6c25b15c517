#pragma once
// What the picture classes do to their records: initialisers, destructor,
// change callbacks, the draw callbacks of each geometry, the alpha hit test
// and the natives of `image`.

#include <cstdint>

#include "images/image_cache.h"
#include "pictures/picture_records.h"

namespace quarix {

struct AtlasSlot;

void initImageObject(ImageRecord* object);
void initImageReflected(ImageReflectedRecord* object);
void initImageRect(ImageRectRecord* object);
void initImageRectReflected(ImageRectReflectedRecord* object);
void initImageSlicer(ImageSlicerRecord* object);
// Frees the hit mask, then the mesh components.
void destroyPicture(ImageRecord* object);

void imageOnSetFilename(ImageRecord* object);
void imageOnSetAlphaTested(ImageRecord* object);

// The object's image-cache entry (none for an empty name). Once the entry
// is loaded, `native` takes the picture's size and the default size
// applies; with `async` an entry still on the loader thread is returned
// unloaded.
ImageCachePointer loadImageForObject(ImageRecord* object);

// What every picture class does before its geometry: loading, its events
// (on_loading, on_load; state 2 once the picture is loaded) and the texture.
// The slot to draw, or null while there is nothing to draw.
const AtlasSlot* preparePictureSlot(ImageRecord* object);

// RENDER_CALLBACK of each class: 0 draws, -1 draws nothing.
int32_t drawImage(VisobjRecord* object);
int32_t drawImageReflected(VisobjRecord* object);
int32_t drawImageRect(VisobjRecord* object);
int32_t drawImageRectReflected(VisobjRecord* object);
int32_t drawImageSlicer(VisobjRecord* object);
// HIT_CALLBACK: the point in window units.
bool pictureHitTest(VisobjRecord* object, const Vec2* point);

bool imageSaveAs(ImageRecord* object, ScriptString* fileName, float quality);
ScriptString* imageGetTag(ImageRecord* object, ScriptString* tag);

}  // namespace quarix
