#pragma once
// The records of IMAGE_BUFFER and image_source, in declaration order.

#include <cstddef>
#include <cstdint>

#include "objects/values/value_types.h"
#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

class Image;

struct ImageBufferRecord {
  ObjectHeaderLayout header;
  Vec2 native;             // "native": the output's size, (0, 0) without one
  Image* imageOut;         // "IMAGE_OUT": owned
  uint32_t updated;        // "UPDATED": milliseconds + 1 at the last change
  void* param;             // "PARAM"
  void* updateCallback;    // "UPDATE_CALLBACK"
  bool flipVertical;       // "FLIP_VERICAL"
  bool flipHorizontal;     // "FLIP_HORIZONTAL"
};
static_assert(offsetof(ImageBufferRecord, imageOut) == 32);
static_assert(offsetof(ImageBufferRecord, flipVertical) == 64);
static_assert(sizeof(ImageBufferRecord) == 72);

struct ImageSourceRecord {
  ImageBufferRecord base;
  ScriptString* filename;  // "filename"
  int32_t maxWidth;        // "max_width"
  int32_t maxHeight;       // "max_height"
};
static_assert(sizeof(ImageSourceRecord) == 88);

}  // namespace quarix
